/*
 * Saves an order together with its member, rows, header and bookings in one write transaction, so
 * that either all of it is kept or nothing. SaveOrder validates the order, works on a prepared
 * copy and hands it to OrderSaveRun, whose steps depend on their order: saveMember finds the
 * member ID, saveRows the order ID, and book needs both. A step returns an empty optional to go on
 * or a Stop that ends the run, upon which SaveOrder rolls back and reports the reason. The
 * caller's order receives its IDs only after the commit.
 */
#include "orders/OrderSave.h"

#include "engine/Database.h"
#include "engine/WriteTransaction.h"
#include "members/LedgerSql.h"
#include "members/MemberPhotoStore.h"
#include "members/MemberRules.h"
#include "orders/OrderBookingSql.h"
#include "orders/OrderCalc.h"
#include "orders/OrderMemberSql.h"
#include "orders/OrderRowsSql.h"
#include "orders/OrderSqlText.h"
#include "resources/StringTable.h"

#include <optional>

namespace tyke {

namespace {

QString s(const char *key) { return Str(QStringLiteral("Sale/") + QLatin1String(key)); }

// NULL counts as false and each number other than 0 as true, so a flag stored as 1 or as -1 reads
// the same.
bool isTrue(const QVariant &v) { return !v.isNull() && v.toDouble() != 0.0; }

// Empty text isn't a number either, so a referral award without a point value is not granted.
bool isNumberText(const QString &t)
{
    bool ok = false;
    t.trimmed().toDouble(&ok);
    return ok;
}

using Outcome = OrderSaveResult::Outcome;

// Why a save stops inside its transaction.
struct Stop {
    Outcome outcome = Outcome::Failed;
    QString message;
    OrderField focus = OrderField::None;
};

// Failed stands for a database call that didn't work, refused for a rule or a changed record that
// forbids the save. Refusals can name the field the user should go to.
Stop failed(const QString &message) { return Stop{Outcome::Failed, message, OrderField::None}; }
Stop refused(const QString &message, OrderField focus = OrderField::None) { return Stop{Outcome::Refused, message, focus}; }

// One save, run inside the caller's transaction. Every read it depends on and
// every ID it takes happen here, after the write lock was taken.
class OrderSaveRun {
public:
    // Keeps references only, so the connection, the order and the settings must outlive the run.
    OrderSaveRun(Connection &conn, const OrderModel &order, const OrderSaveSettings &settings)
        : m_conn(conn), m_order(order), m_set(settings)
    {
    }

    // The checks come before the first write. The member is saved ahead of the rows and the header
    // because a new member has no ID until then.
    std::optional<Stop> run()
    {
        if (auto stop = checkCode())
            return stop;
        if (!m_order.isNew())
            if (auto stop = readStoredOrder())
                return stop;
        if (auto stop = saveMember())
            return stop;
        if (auto stop = saveRows())
            return stop;
        if (auto stop = book())
            return stop;
        return std::nullopt;
    }

    // Both IDs are 0 until run() has passed saveMember and saveRows, and mean something to the
    // caller only once the transaction is committed.
    qint64 memberId() const { return m_memberId; }
    qint64 orderId() const { return m_orderId; }

private:
    const OrderHeader &header() const { return m_order.header; }
    const OrderMemberFields &fields() const { return m_order.member.fields; }
    QString memberName() const { return fields().name.trimmed(); }

    // ---- statements --------------------------------------------------------

    std::optional<Stop> exec(const QString &sql, int *changed = nullptr)
    {
        if (!m_conn.execute(sql, changed))
            return failed(messages::kWriteFailed);
        return std::nullopt;
    }

    std::optional<Stop> execBatch(const QString &batch)
    {
        // The pieces run one after the other up to the first failure. Those already done aren't
        // undone here; that is left to the rollback in SaveOrder.
        for (const QString &piece : sql::splitBatch(batch))
            if (auto stop = exec(piece))
                return stop;
        return std::nullopt;
    }

    std::optional<Stop> execAll(const OrderWrites &writes)
    {
        // With no rows the statement isn't run at all and the step succeeds.
        for (const std::vector<SqlParam> &row : writes.rows)
            if (!m_conn.execute(writes.sql, row))
                return failed(messages::kWriteFailed);
        return std::nullopt;
    }

    std::optional<Stop> step(const LedgerStep &st)
    {
        // An unguarded step either runs or fails. A guarded one can also be refused, and its own
        // refusal text, such as too little stored value, then reaches the user instead of a
        // general write error.
        if (!st.guarded)
            return execBatch(st.sql);
        switch (ledger::runGuarded(m_conn, st.sql)) {
        case ledger::GuardedRun::Done: return std::nullopt;
        case ledger::GuardedRun::Refused: return refused(st.refusal);
        case ledger::GuardedRun::Failed: break;
        }
        return failed(messages::kWriteFailed);
    }

    std::optional<Stop> read(const QString &sql, ResultSet &out)
    {
        if (!m_conn.select(sql, out))
            return failed(messages::kReadFailed);
        return std::nullopt;
    }

    // MAX(ID)+1 read now, inside the transaction; an ID of 0 never reaches a statement.
    std::optional<Stop> nextId(const char *table, qint64 *id)
    {
        // Nothing is reserved by this read: rows using the ID must be inserted before the same
        // table is asked again, or the same number comes back. A caller with several rows counts
        // up from the one result itself.
        ResultSet rs;
        if (!m_conn.select(s("MaxIdSql").arg(QLatin1String(table)), rs) || rs.isEmpty())
            return failed(messages::kIdFailed);
        *id = rs.integer(0, QStringLiteral("MaxID")) + 1;
        if (*id <= 0)
            return failed(messages::kIdFailed);
        return std::nullopt;
    }

    static QString guid() { return Database::NewGuid(); }

    // ---- checks ------------------------------------------------------------

    std::optional<Stop> checkCode()
    {
        ResultSet rs;
        if (auto stop = read(s("CodeCountSql").arg(ordersql::text(header().code.trimmed()), ordersql::id(m_order.id)), rs))
            return stop;
        if (!rs.isEmpty() && rs.integer(0, QStringLiteral("CountID")) > 0)
            return refused(s("Duplicate").arg(m_set.captions.code), OrderField::Code);
        return std::nullopt;
    }

    // Fetches what the order looks like in the database at this moment. The booked state and the
    // payable amount kept here steer stock, spending and approval later, in place of what the
    // editor loaded.
    std::optional<Stop> readStoredOrder()
    {
        ResultSet rs;
        if (auto stop = read(s("StoredOrderSql").arg(m_order.id), rs))
            return stop;
        if (rs.isEmpty())
            return refused(s("OrderGone"));
        // Going on would book this order's payments and points on a member the stored order
        // doesn't belong to.
        if (rs.integer(0, QStringLiteral("NameID")) != m_order.member.id)
            return refused(s("OrderOfOtherMember"));
        m_storedBooked = isTrue(rs.value(0, QStringLiteral("Inspected")));
        m_storedPayable = Money::fromVariant(rs.value(0, QStringLiteral("AccountPayable")));
        return std::nullopt;
    }

    // ---- the member --------------------------------------------------------

    ApprovalValues memberApproval() const
    {
        return ApprovalValues{m_set.inspectMember, header().salesId, header().sales, m_set.today};
    }

    std::optional<Stop> saveMember()
    {
        const OrderMember &m = m_order.member;
        // ID 0 marks a member who isn't stored yet: the row is inserted with a fresh ID, which the
        // order and its vouchers then use.
        if (m.id == 0) {
            if (auto stop = nextId("U_Member", &m_memberId))
                return stop;
            NewMemberValues v{m_memberId, guid(), header().salesId, header().sales, m_set.userId, m_set.userName,
                              memberApproval()};
            if (auto stop = exec(orderMemberInsertSql(m.fields, v)))
                return stop;
        } else {
            m_memberId = m.id;
            // Read just to see that the member still exists. The update below may be empty, and
            // then no other statement here would notice a deleted member.
            ResultSet rs;
            if (auto stop = read(s("MemberTotalsSql").arg(m_memberId), rs))
                return stop;
            if (rs.isEmpty())
                return refused(s("MemberGone"));
            const QString update = orderMemberUpdateSql(m_memberId, m.fields, m.loaded, memberApproval());
            if (!update.isEmpty())
                if (auto stop = exec(update))
                    return stop;
            // Balance changes run as ledger steps apart from the plain field update, so a guarded
            // one can refuse the save with its own message.
            for (const LedgerStep &st : orderMemberBalanceSteps(m_memberId, m.fields, m.loaded, memberName()))
                if (auto stop = step(st))
                    return stop;
        }
        // Comes after the insert, as the photo is stored under the member's ID and a new member
        // has none before.
        if (m.photoChanged && !writeMemberPhoto(m_conn, m_memberId, m.photo))
            return failed(messages::kWriteFailed);
        if (auto stop = takeSecondaryCard())
            return stop;
        return grantReferralAward();
    }

    std::optional<Stop> takeSecondaryCard()
    {
        // Nothing to take over when no card was activated, the card has no owner, or the owner is
        // this very member.
        const auto &a = m_order.member.activation;
        if (!a || a->ownerId == 0 || a->ownerId == m_memberId)
            return std::nullopt;
        // Read again now: another desk may have changed the owner's list meanwhile.
        ResultSet rs;
        if (auto stop = read(s("CardOwnerSql").arg(a->ownerId), rs))
            return stop;
        if (rs.isEmpty())
            return std::nullopt;
        const QString list = rs.text(0, QStringLiteral("Intro"));
        // Only this card is taken off; the owner's other entries are written back from the list
        // just read, not from the one seen when the card was activated.
        const QString remaining = introWithoutCard(list, a->card);
        if (remaining == normalizedIntro(list))
            return std::nullopt; // no longer on the owner's list
        return exec(Str(QStringLiteral("Members/IntroUpdateSql")).arg(ordersql::text(remaining), ordersql::id(a->ownerId)));
    }

    std::optional<Stop> grantReferralAward()
    {
        const OrderMember &m = m_order.member;
        const MemberOptions &o = m_set.member;
        const OrderMemberFields &f = m.fields;
        // Granted once per new introducer, with the member's own ID, never under "0".
        if (!o.useRecommend || o.inspectMember || f.introducer.trimmed().isEmpty() || f.introducerId == 0
            || f.introducerId == m.openingIntroducerId || f.introducerId == m_memberId
            || !isNumberText(o.recommendPoint))
            return std::nullopt;
        ResultSet intro;
        if (auto stop = read(s("IntroducerSql").arg(f.introducerId), intro))
            return stop;
        if (intro.isEmpty())
            return std::nullopt;
        // An introducer whose own spending is below the start threshold earns nothing: with a
        // threshold of 1000, a total of 999 gets no award and 1000 does.
        if (o.usePointStart && intro.number(0, QStringLiteral("AllPayment")) < o.pointStart)
            return std::nullopt;
        ReferralAwardInput in;
        in.member = MemberVoucherContext{m_memberId, memberName(), header().salesId, header().sales, m_set.userId,
                                         m_set.userName, m_set.today.toString(QStringLiteral("yyyy-MM-dd"))};
        in.introducerId = f.introducerId;
        in.introducerName = f.introducer;
        in.points = o.recommendPoint;
        in.inspectPoint = o.inspectPoint;
        // A stored member may already have an award from an earlier introducer. Its voucher,
        // points and receiver go into the batch, so that it is built with the old award in view. A
        // member created in this save can't have one.
        if (m.id != 0) {
            ResultSet prev;
            if (auto stop = read(existingAwardSql(m_memberId), prev))
                return stop;
            if (!prev.isEmpty())
                in.previous = ExistingAward{prev.integer(0, QStringLiteral("ID")), prev.number(0, QStringLiteral("Point")),
                                            isTrue(prev.value(0, QStringLiteral("Inspected"))),
                                            prev.integer(0, QStringLiteral("MemberID"))};
        }
        // Taken right before the batch and inside the same transaction, as for all other IDs of
        // the save.
        if (auto stop = nextId("U_Point", &in.newPointId))
            return stop;
        in.newGuid = guid();
        return execBatch(referralAwardBatch(in));
    }

    // ---- the order's rows --------------------------------------------------

    bool books() const { return !m_set.inspectSale || m_storedBooked; }

    std::optional<Stop> saveRows()
    {
        const bool edit = !m_order.isNew();
        // While an order is only being reserved, its stored photos are neither deleted nor
        // written, so they survive a save from that stage.
        const bool withPhotos = m_set.stage != OrderStage::Reserve;
        if (!edit) {
            if (auto stop = nextId("U_Sale", &m_orderId))
                return stop;
        } else {
            m_orderId = m_order.id;
            const QString id = QString::number(m_orderId);
            if (withPhotos)
                if (auto stop = exec(s("PhotoDelete").arg(id)))
                    return stop;
            // Stock goes back only for lines that took it: those of a booked order.
            if (m_storedBooked) {
                // Has to run before SalePDelete below: the statements that return the stock are
                // built from the stored U_SaleP rows, and once those are gone there is nothing to
                // compute them from.
                const ledger::SqlReader reader = [this](const QString &sql, ResultSet &out) { return m_conn.select(sql, out); };
                bool ok = false;
                const QString restore = ledger::stockRestoreSql(reader, QStringLiteral("U_SaleP"), m_orderId, &ok);
                if (!ok)
                    return failed(messages::kReadFailed);
                if (auto stop = execBatch(restore))
                    return stop;
            }
            // Every grid is written as a whole: a row removed in the editor is removed here.
            if (auto stop = exec(s("SalePDelete").arg(id)))
                return stop;
            if (auto stop = exec(s("SaleDDelete").arg(id)))
                return stop;
        }
        // Deleting first and numbering afterwards lets IDs be used again. If the order held the
        // highest ones, 98 to 100, and 97 is the next below, its new rows start at 98.
        if (!m_order.shoots.isEmpty()) {
            qint64 first = 0;
            if (auto stop = nextId("U_SaleD", &first))
                return stop;
            if (auto stop = execAll(orderShootInserts(m_orderId, m_order.shoots, first, guid)))
                return stop;
        }
        qint64 firstLine = 0;
        // No check for an empty list is needed here, because ValidateOrder already insisted on at
        // least one line that counts.
        if (auto stop = nextId("U_SaleP", &firstLine))
            return stop;
        if (auto stop = execAll(orderLineInserts(m_orderId, m_order.lines, firstLine, guid)))
            return stop;
        if (withPhotos && !m_order.photos.isEmpty()) {
            qint64 first = 0;
            if (auto stop = nextId("U_Photo", &first))
                return stop;
            if (auto stop = execAll(orderPhotoInserts(m_orderId, m_order.photos, first, guid)))
                return stop;
        }
        return std::nullopt;
    }

    // ---- the header and the booking ----------------------------------------

    std::optional<Stop> book()
    {
        const OrderPayment &pay = m_order.payment;
        // An order still waiting for approval moves no money, points or stock: all booked amounts
        // become zero and the method ends after the header. A payment kind that isn't shown to the
        // user is treated as zero too, whatever the order carries.
        const bool booking = books();
        const Money cash = booking ? pay.cash : Money();
        const Money stored = booking && m_set.accountShown ? pay.stored : Money();
        const Money credit = booking && m_set.creditShown ? pay.credit : Money();

        // Points: none below the start threshold, and then no voucher either.
        double points = 0;
        // Kept apart from points because a voucher can be due while the balance must not move yet.
        bool pointVoucher = false;
        if (booking && pay.points != 0) {
            ResultSet rs;
            if (auto stop = read(s("MemberTotalsSql").arg(m_memberId), rs))
                return stop;
            // Spending so far plus this order decides. With 800 spent and an order of 300 the sum
            // is 1100, which passes a start threshold of 1000 but not one of 1200; an equal sum
            // passes.
            const Money threshold = Money::fromVariant(rs.value(0, QStringLiteral("AllPayment"))) + header().standardMoney;
            pointVoucher = !(m_set.ledger.usePointStart && m_set.ledger.pointStart > threshold);
            // If point changes need approval, the member's balance and the header's Point column
            // stay as they are, and just the voucher is written further down.
            if (pointVoucher && !m_set.inspectPoint) {
                points = pay.points;
                // Points given are simply added. Points spent are negative and go through the
                // guarded statement, which can refuse; for -50 the message shows 50.
                const LedgerStep st = points > 0
                    ? LedgerStep{PointChangeSql(m_memberId, threshold, points, m_set.ledger), false, QString()}
                    : LedgerStep{PointDecreaseGuardedSql(m_memberId, points), true,
                                 s("PointShort").arg(memberName(), ordersql::number(-points))};
                if (auto stop = step(st))
                    return stop;
            }
        }

        // The header comes before the vouchers, so an order deleted meanwhile is noticed before
        // any cash or spending is recorded for it.
        if (auto stop = writeHeader(cash, stored, credit, points))
            return stop;
        if (!booking)
            return std::nullopt;

        const BookingParty party{m_memberId, memberName(), header().salesId, header().sales, m_set.userId,
                                 m_set.userName, m_set.today, m_orderId};
        // Tests for zero and not for a positive amount, so cash paid back also gets its voucher.
        if (!pay.cash.isZero()) {
            qint64 id = 0;
            if (auto stop = nextId("U_CashIn", &id))
                return stop;
            if (auto stop = execBatch(cashInVoucherSql(party, id, guid(), pay.cash, m_set.inspectCashIn)))
                return stop;
        }
        // Uses pay.points and not the local points, which is still 0 when the change awaits
        // approval.
        if (pointVoucher) {
            qint64 id = 0;
            if (auto stop = nextId("U_Point", &id))
                return stop;
            if (auto stop = execBatch(pointVoucherSql(party, id, guid(), pay.points, m_set.inspectPoint)))
                return stop;
        }
        // The purchase counts once, when the order is booked the first time; later
        // saves move spending by what they change of the payable amount.
        if (m_order.isNew() || !m_storedBooked) {
            if (auto stop = execBatch(firstBookingTotalsSql(m_memberId, header().accountPayable, header().createDate)))
                return stop;
        } else if (header().accountPayable != m_order.loaded.accountPayable) {
            // Measured against the amount stored now, not the one the editor loaded. If 1000 was
            // loaded, another desk has since stored 1100 and the user enters 1200, spending moves
            // by 100, because the other 100 is already counted. A payable amount the user left
            // alone doesn't get here.
            const Money change = header().accountPayable - m_storedPayable;
            if (!change.isZero())
                if (auto stop = execBatch(spendingChangeSql(m_memberId, change)))
                    return stop;
        }
        // Paying from stored value is guarded, so the save is refused with the AccountShort text
        // if the balance doesn't cover it. A negative amount gives value back and needs no such
        // guard.
        if (!stored.isZero()) {
            const LedgerStep st = stored > Money()
                ? LedgerStep{AccountDecreaseGuardedSql(m_memberId, stored), true,
                             s("AccountShort").arg(memberName(), stored.toSqlText())}
                : LedgerStep{AccountChangeSql(m_memberId, stored), false, QString()};
            if (auto stop = step(st))
                return stop;
        }
        // Follows the same pattern for credit: using it up can be refused, returning it can't.
        if (!credit.isZero()) {
            const LedgerStep st = credit > Money()
                ? LedgerStep{AvailableCreditedDecreaseGuardedSql(m_memberId, credit), true,
                             s("CreditShort").arg(memberName(), credit.toSqlText())}
                : LedgerStep{AvailableCreditedChangeSql(m_memberId, credit), false, QString()};
            if (auto stop = step(st))
                return stop;
        }
        // For an order booked before, this follows the restore in saveRows, so stock moves by the
        // difference: 5 pieces before and 3 now means 5 back and 3 out. A booked order always
        // books again, see books(), so restored stock is never left without this second half.
        for (const OrderLine &l : m_order.lines)
            if (l.counts() && l.stocks && l.number != 0)
                if (auto stop = execBatch(StockTakeSql(l.productId, l.number)))
                    return stop;
        return std::nullopt;
    }

    std::optional<Stop> writeHeader(Money cash, Money stored, Money credit, double points)
    {
        const OrderPayment &pay = m_order.payment;
        OrderHeaderValues v;
        v.orderId = m_orderId;
        v.memberId = m_memberId;
        v.guid = guid();
        v.userId = m_set.userId;
        v.userName = m_set.userName;
        // Counts what was entered even if the order still waits, unlike the three amounts passed
        // in, which are zero then. A waiting order with 100 in cash thus shows 100 as paid but
        // nothing under Cashin.
        v.paidNow = pay.cash + (m_set.accountShown ? pay.stored : Money()) + (m_set.creditShown ? pay.credit : Money());
        v.cash = cash;
        v.account = stored;
        v.credited = credit;
        v.points = points;
        // The approval is filled in the same way for both kinds of order; writeApproval decides
        // below whether a stored one gets it.
        v.approval = ApprovalValues{!books(), header().salesId, header().sales, m_set.today};
        if (m_order.isNew())
            return execAll(orderHeaderInsert(header(), v));
        // An order counted for the first time becomes approved; otherwise its state stays.
        v.writeApproval = !m_storedBooked && books();
        int changed = 0;
        if (auto stop = exec(orderHeaderUpdateSql(header(), m_order.loaded, v), &changed))
            return stop;
        // The update always sets at least one column, so the number of changed rows tells whether
        // the order is still there.
        if (changed != 1)
            return refused(s("OrderGone"));
        return std::nullopt;
    }

    Connection &m_conn;
    const OrderModel &m_order;
    const OrderSaveSettings &m_set;
    qint64 m_memberId = 0;
    qint64 m_orderId = 0;
    // Stays false for a new order, so books() then depends on the approval setting alone. For a
    // stored order it is set by readStoredOrder, before any step asks for it.
    bool m_storedBooked = false;
    Money m_storedPayable;
};

// The order as it is written: amounts and sums computed again from the lines,
// the header's copies of the member taken from the panel.
OrderModel prepared(const OrderModel &order)
{
    // Works on a copy, so a save that is refused leaves the editor's order as the user typed it.
    OrderModel w = order;
    RecalcLineAmounts(w);
    RecalcStandardMoney(w);
    OrderHeader &h = w.header;
    const OrderMemberFields &f = w.member.fields;
    h.code = h.code.trimmed();
    h.name = f.name.trimmed();
    h.childName = f.childName;
    h.sex = f.sex;
    h.mobile = f.mobile;
    h.tel = f.tel;
    // Only an order with neither a package ID nor a package text gets the name for a free
    // selection; a typed name without an ID is kept.
    if (h.packageId == 0 && h.package.isEmpty())
        h.package = freeSelectionName();
    // Computed last, from the copy whose lines have just been recalculated.
    h.cost = OrderCost(w);
    return w;
}

} // namespace

OrderSaveResult ValidateOrder(const OrderModel &order, const OrderCaptions &captions)
{
    // Starts out as Invalid so that each early return needs just its message and field. The first
    // gap found is the one reported, in the order name, code, items. The outcome Saved at the end
    // means here that the checks passed; nothing has been written.
    OrderSaveResult r;
    r.outcome = OrderSaveResult::Outcome::Invalid;
    const QString required = s("Required");
    if (order.member.fields.name.trimmed().isEmpty()) {
        r.message = required.arg(captions.name);
        r.focus = OrderField::Name;
        return r;
    }
    if (order.header.code.trimmed().isEmpty()) {
        r.message = required.arg(captions.code);
        r.focus = OrderField::Code;
        return r;
    }
    // One line that counts is enough; lines that don't are skipped by the insert and can't make up
    // an order on their own.
    bool anyLine = false;
    for (const OrderLine &l : order.lines)
        anyLine = anyLine || l.counts();
    if (!anyLine) {
        r.message = required.arg(captions.items);
        r.focus = OrderField::Items;
        return r;
    }
    r.outcome = OrderSaveResult::Outcome::Saved;
    return r;
}

// A member being created with this order still has ID 0 and isn't asked, whatever the setting
// says.
bool OrderNeedsSalePassword(const OrderModel &order, bool useSalePassword)
{
    return useSalePassword && order.member.id != 0;
}

OrderSaveResult SaveOrder(Database &db, OrderModel &order, const OrderSaveSettings &settings)
{
    OrderSaveResult check = ValidateOrder(order, settings.captions);
    if (!check.ok())
        return check;
    // From here on the run sees this copy only. Validation came first, on the caller's order, so
    // an incomplete one never opens a transaction.
    const OrderModel work = prepared(order);
    Connection &conn = db.connection();
    OrderSaveResult r;
    {
        // The write lock first: the reads below decide what is written.
        Transaction tx(conn, writeKind(conn));
        // Without the lock another desk could write between the reads and the statements built on
        // them, for instance take the same next ID.
        if (!tx.isActive()) {
            r.message = messages::kWriteFailed;
            return r;
        }
        OrderSaveRun run(conn, work, settings);
        if (const std::optional<Stop> stop = run.run()) {
            // Undoes all statements that ran before the stop, including a member already inserted
            // and stock already returned.
            tx.rollback();
            r.outcome = stop->outcome;
            r.message = stop->message;
            r.focus = stop->focus;
            return r;
        }
        if (!tx.commit()) {
            r.message = messages::kWriteFailed;
            return r;
        }
        r.memberId = run.memberId();
        r.orderId = run.orderId();
    }
    // Set after the commit, because an ID given to the order earlier would make it look stored
    // after a failed save, and the next attempt would try to update a row that doesn't exist.
    order.member.id = r.memberId;
    order.id = r.orderId;
    r.outcome = OrderSaveResult::Outcome::Saved;
    r.message = s("Saved");
    return r;
}

} // namespace tyke
