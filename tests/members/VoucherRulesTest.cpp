// The decisions behind receipts, point vouchers and contacts, on a real database:
// the card change log, card maintenance by difference, point moves and links,
// follow-up dates and the member look-up.
#include "engine/Connection.h"
#include "members/CardChangeLog.h"
#include "members/CardMaintenance.h"
#include "members/MemberLookup.h"
#include "members/PointVoucherRules.h"
#include "members/TouchDates.h"
#include "resources/StartingContent.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace tyke;
using tyke::test::TestDatabase;

namespace {

// Reads an exact decimal text such as "500.1234". It uses EXPECT because ASSERT cannot be used in
// a function that returns a value; a bad text is named in the failure.
Money money(const char *text)
{
    Money m;
    EXPECT_TRUE(Money::parse(QString::fromLatin1(text), &m)) << text;
    return m;
}

// Three members chosen for contrast: 1 has a full card, 2 has a card number but no balances, and 3
// has no card and shares its name with 2, so that name finds two people.
struct CardStudio {
    TestDatabase t;
    CardStudio()
    {
        // Clears the table first so that IDs 1 to 3 are free and no other member can match a
        // look-up.
        t.exec(QStringLiteral("DELETE FROM U_Member"));
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Mobile, VIPTypeID, VIPType, VIPNO, VIPDate, VIPUse, Account, "
                              "Times, Discount, Credited, AvailableCredited, Point) VALUES (1, '王芳', '13900000001', 3, "
                              "'金卡', '1001', #2024-05-01#, -1, 500.1234, 365, 85.555, 200, 150, 40)"));
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Mobile, VIPNO) VALUES (2, '李雷', '13900000002', '1002')"));
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Mobile) VALUES (3, '李雷', '13900000003')"));
    }
    // Loads through MemberCard's own SQL and row reader, so the tests compare against what a
    // caller would have loaded, not a card built by hand.
    MemberCard card(qint64 id)
    {
        const ResultSet rs = t.select(MemberCard::loadSql(id));
        EXPECT_EQ(rs.rowCount(), 1);
        return MemberCard::fromRow(rs, 0);
    }
    QVariant member(qint64 id, const char *column)
    {
        return t.scalar(QStringLiteral("SELECT %1 FROM U_Member WHERE ID = %2").arg(QLatin1String(column)).arg(id));
    }
    // Every column of the member, to prove what did not move.
    QStringList row(qint64 id)
    {
        // Gives "column=value" texts in table order, so two snapshots can be compared as whole
        // lists. NULL and an empty text look the same here; tests that care about NULL use
        // member() instead.
        const ResultSet rs = t.select(QStringLiteral("SELECT * FROM U_Member WHERE ID = %1").arg(id));
        QStringList out;
        for (int c = 0; c < rs.columnCount(); ++c)
            out << rs.columns()[c] + QLatin1Char('=') + rs.value(0, c).toString();
        return out;
    }
};

} // namespace

// The flag says whether the value differs from the loaded one. When true, the caption's line is
// written in place of its earlier one, so 2002 replaces 2001; when false, that line is taken out.
TEST(CardChangeLog, OneLinePerValueHoldingTheLastChange)
{
    QString remark = QStringLiteral("客户来电要求换卡");
    remark = CardChangeLog::logged(remark, QStringLiteral("会员卡号"), true, QStringLiteral("2001"));
    remark = CardChangeLog::logged(remark, QStringLiteral("会员卡号"), true, QStringLiteral("2002"));
    EXPECT_EQ(remark, QStringLiteral("客户来电要求换卡\n修改会员卡号为2002"));
    // Put back to the loaded value: no line for it, the person's own line stays.
    remark = CardChangeLog::logged(remark, QStringLiteral("会员卡号"), false, QStringLiteral("1001"));
    EXPECT_EQ(remark, QStringLiteral("客户来电要求换卡"));
}

// The caption 信用额度 is also the tail of 可用信用额度 and the start of a line a person typed. Only the
// line logged for exactly that caption may be replaced, so 600.00 takes the place of 500.00 and
// the other two lines stay.
TEST(CardChangeLog, ACaptionInsideAnotherLeavesTheOtherLine)
{
    QString remark = CardChangeLog::lineFor(QStringLiteral("可用信用额度"), QStringLiteral("300.00")) + QStringLiteral("\n")
        + QStringLiteral("信用额度按店长意见调整");
    remark = CardChangeLog::logged(remark, QStringLiteral("信用额度"), true, QStringLiteral("500.00"));
    remark = CardChangeLog::logged(remark, QStringLiteral("信用额度"), true, QStringLiteral("600.00"));
    EXPECT_EQ(remark, QStringLiteral("修改可用信用额度为300.00\n信用额度按店长意见调整\n修改信用额度为600.00"));
}

// The first flag is whether the state differs from the loaded one, the second whether the card is
// in use now. So (true, false) logs a stop, (false, true) removes the line, and (true, true) logs
// a start.
TEST(CardChangeLog, CardInUseToggledBackLeavesNoLine)
{
    QString remark = CardChangeLog::loggedUse(QString(), true, false);
    EXPECT_EQ(remark, QStringLiteral("停用会员卡"));
    remark = CardChangeLog::loggedUse(remark, false, true);
    EXPECT_EQ(remark, QString());
    remark = CardChangeLog::loggedUse(remark, true, true);
    EXPECT_EQ(remark, QStringLiteral("启用会员卡"));
}

TEST(CardMaintenance, UnchangedCardWritesNothing)
{
    CardStudio s;
    const MemberCard loaded = s.card(1);
    // All four decimals must survive loading; a rounded value would later show up as a change
    // nobody made.
    EXPECT_EQ(loaded.account, money("500.1234"));
    EXPECT_EQ(loaded.vipDate, QDate(2024, 5, 1));
    EXPECT_TRUE(loaded.vipUse);
    EXPECT_TRUE(cardMaintenanceStatements(1, loaded, loaded).isEmpty());
}

TEST(CardMaintenance, OnlyTheChangedNumberIsWritten)
{
    CardStudio s;
    const MemberCard loaded = s.card(1);
    // Not const, because it is edited below into the row expected after the write.
    QStringList before = s.row(1);
    MemberCard now = loaded;
    now.vipNo = QStringLiteral("3001");
    const QList<CardStatement> st = cardMaintenanceStatements(1, loaded, now);
    ASSERT_EQ(st.size(), 1);
    EXPECT_EQ(st[0].sql, QStringLiteral("UPDATE U_Member SET VIPNO = '3001' WHERE ID = 1"));
    // The caller owns the transaction: writeCardMaintenance works inside it, and the caller then
    // commits or rolls back.
    Transaction tx(s.t.conn());
    ASSERT_EQ(writeCardMaintenance(s.t.conn(), 1, loaded, now).outcome, CardWrite::Written);
    ASSERT_TRUE(tx.commit());
    // Changes only the entry for the card number, so comparing the whole row proves that no other
    // column moved.
    before.replaceInStrings(QStringLiteral("VIPNO=1001"), QStringLiteral("VIPNO=3001"));
    EXPECT_EQ(s.row(1), before);
}

// The loaded value is 500.1234 and the receipt asks for 600.1234, a difference of +100. The row
// already holds 600.1234 after the other desk's top-up, so it must end at 700.1234. Writing the
// typed value itself would lose that top-up.
TEST(CardMaintenance, StoredValueMovesByTheDifferenceSoATopUpElsewhereSurvives)
{
    CardStudio s;
    const MemberCard loaded = s.card(1);
    // Another desk tops up 100 while the receipt is open.
    s.t.exec(QStringLiteral("UPDATE U_Member SET Account = Account + 100 WHERE ID = 1"));
    MemberCard now = loaded;
    now.account = money("600.1234");
    // Nobody else touched this one, so 200 plus the difference of 50 gives the typed 250.
    now.credited = money("250");
    Transaction tx(s.t.conn());
    ASSERT_EQ(writeCardMaintenance(s.t.conn(), 1, loaded, now).outcome, CardWrite::Written);
    ASSERT_TRUE(tx.commit());
    EXPECT_EQ(Money::fromVariant(s.member(1, "Account")), money("700.1234"));
    EXPECT_EQ(Money::fromVariant(s.member(1, "Credited")), money("250"));
    // Remaining credit is the order's business, not the card's.
    EXPECT_EQ(Money::fromVariant(s.member(1, "AvailableCredited")), money("150"));
}

// Going from 500.1234 to 200 is a difference of -300.1234, but only 100 is left in the row, so the
// result would be negative. The write is refused and names the column that could not be moved.
TEST(CardMaintenance, ADecreaseBelowZeroIsRefusedAndNothingStays)
{
    CardStudio s;
    const MemberCard loaded = s.card(1);
    s.t.exec(QStringLiteral("UPDATE U_Member SET Account = 100 WHERE ID = 1")); // spent elsewhere
    const QStringList before = s.row(1);
    MemberCard now = loaded;
    // A second, valid change in the same write: the row must come out without this one as well.
    now.vipNo = QStringLiteral("3001");
    now.account = money("200");
    Transaction tx(s.t.conn());
    const CardWriteResult r = writeCardMaintenance(s.t.conn(), 1, loaded, now);
    // After a refusal the caller has to roll back, as statements for other columns may already
    // have run.
    tx.rollback();
    EXPECT_EQ(r.outcome, CardWrite::Refused);
    EXPECT_EQ(r.column, QStringLiteral("Account"));
    EXPECT_EQ(s.row(1), before);
}

// Covers both directions: a balance that was NULL gets a value, and values that were set are
// emptied.
TEST(CardMaintenance, EmptiedValuesAndANullBalance)
{
    CardStudio s;
    const MemberCard loaded = s.card(2); // no balances at all
    MemberCard now = loaded;
    // NULL has to count as 0 here, because in SQL NULL + 50 is still NULL and the amount would
    // vanish.
    now.account = money("50");
    now.discount = 90;
    Transaction tx(s.t.conn());
    ASSERT_EQ(writeCardMaintenance(s.t.conn(), 2, loaded, now).outcome, CardWrite::Written);
    ASSERT_TRUE(tx.commit());
    EXPECT_EQ(Money::fromVariant(s.member(2, "Account")), money("50"));
    EXPECT_DOUBLE_EQ(s.member(2, "Discount").toDouble(), 90);

    const MemberCard full = s.card(1);
    MemberCard cleared = full;
    // An empty text, an invalid QDate and an unset number must each be stored as NULL, not as ''
    // or 0.
    cleared.vipNo.clear();
    cleared.vipDate = QDate();
    cleared.times.reset();
    Transaction tx2(s.t.conn());
    ASSERT_EQ(writeCardMaintenance(s.t.conn(), 1, full, cleared).outcome, CardWrite::Written);
    ASSERT_TRUE(tx2.commit());
    EXPECT_TRUE(s.member(1, "VIPNO").isNull());
    EXPECT_TRUE(s.member(1, "VIPDate").isNull());
    EXPECT_TRUE(s.member(1, "Times").isNull());
}

// Number 1002 belongs to member 2. The answer is an outcome of its own, distinct from Refused, and
// member 1 keeps 1001.
TEST(CardMaintenance, ACardNumberHeldByAnotherMemberIsRefused)
{
    CardStudio s;
    const MemberCard loaded = s.card(1);
    MemberCard now = loaded;
    now.vipNo = QStringLiteral("1002");
    const CardWriteResult r = writeCardMaintenance(s.t.conn(), 1, loaded, now);
    EXPECT_EQ(r.outcome, CardWrite::NumberUsed);
    EXPECT_EQ(s.member(1, "VIPNO").toString(), QStringLiteral("1001"));
}

TEST(MemberLookup, OneNoneOrSeveral)
{
    CardStudio s;
    // An ID is returned only for a single match; None and Several give 0. The typed text may be a
    // name, a card number or a mobile, with spaces around it, and the quote in O'Brien must not
    // end the SQL literal.
    struct Case {
        const char *typed;
        LookupOutcome outcome;
        qint64 id;
    } cases[] = {{"王芳", LookupOutcome::One, 1},   {" 1002 ", LookupOutcome::One, 2},
                 {"13900000003", LookupOutcome::One, 3}, {"李雷", LookupOutcome::Several, 0},
                 {"无此人", LookupOutcome::None, 0},      {"O'Brien", LookupOutcome::None, 0}};
    for (const Case &c : cases) {
        const MemberLookupResult r = lookUpMember(s.t.db(), QString::fromUtf8(c.typed), true);
        EXPECT_EQ(r.outcome, c.outcome) << c.typed;
        EXPECT_EQ(r.id, c.id) << c.typed;
    }
    // A match also brings the card number along, not just the ID.
    EXPECT_EQ(lookUpMember(s.t.db(), QStringLiteral("1001"), false).vipNo, QStringLiteral("1001"));
}

TEST(PointVoucherRules, WhatASaveMoves)
{
    // The save values read, in order: new voucher, already approved, points before, points now,
    // approval switched on. Editing an approved voucher from 20 to 15 moves -5 whether approval is
    // on or off, while one still waiting moves nothing.
    struct Case {
        const char *name;
        PointVoucherSave save;
        bool approve;
        double delta;
    } cases[] = {
        {"NewApprovedAtOnce", {true, false, 0, 20, false}, true, 20},
        {"NewWaitingForApproval", {true, false, 0, 20, true}, false, 0},
        {"ApprovedEditedDown", {false, true, 20, 15, false}, false, -5},
        {"ApprovedEditedWhileApprovalIsOn", {false, true, 20, 15, true}, false, -5},
        {"WaitingEditedMovesNothing", {false, false, 20, 15, false}, false, 0},
    };
    for (const Case &c : cases) {
        const PointVoucherEffect e = pointVoucherEffect(c.save);
        EXPECT_EQ(e.approveNow, c.approve) << c.name;
        // In these cases the starting threshold is checked exactly when the save approves the
        // voucher.
        EXPECT_EQ(e.checkPointStart, c.approve) << c.name;
        EXPECT_DOUBLE_EQ(e.delta, c.delta) << c.name;
    }
    // The limit itself is enough: with 1000 required, 800 is below and 1000 is not. With the
    // option off, nothing counts as below.
    EXPECT_TRUE(belowPointStart(true, money("1000"), money("800")));
    EXPECT_FALSE(belowPointStart(true, money("1000"), money("1000")));
    EXPECT_FALSE(belowPointStart(false, money("1000"), money("800")));
}

TEST(PointVoucherRules, PointsNeverGoBelowZero)
{
    CardStudio s;
    Transaction tx(s.t.conn());
    // Member 1 starts at 40, so this leaves 10 and the same move again would reach -20. The second
    // call must see the first one's result inside the open transaction.
    EXPECT_EQ(movePoints(s.t.conn(), 1, -30), PointMove::Done);
    EXPECT_EQ(movePoints(s.t.conn(), 1, -30), PointMove::NotEnough);
    tx.rollback();
    EXPECT_DOUBLE_EQ(s.member(1, "Point").toDouble(), 40);
    // A NULL balance starts from 0.
    ASSERT_EQ(movePoints(s.t.conn(), 2, 12.5), PointMove::Done);
    EXPECT_DOUBLE_EQ(s.member(2, "Point").toDouble(), 12.5);
}

// A voucher is linked when its R_Point row names an order, an exchange or a receipt. Rows that
// name only a member or an introducer do not count.
TEST(PointVoucherRules, VouchersOfOrdersExchangesAndReceiptsAreLinked)
{
    CardStudio s;
    s.t.exec(QStringLiteral("INSERT INTO R_Point (ID, PointID, SaleID) VALUES (1, 20, 10)"));
    s.t.exec(QStringLiteral("INSERT INTO R_Point (ID, PointID, ExchangeID) VALUES (2, 21, 40)"));
    s.t.exec(QStringLiteral("INSERT INTO R_Point (ID, PointID, CashInID) VALUES (3, 22, 31)"));
    s.t.exec(QStringLiteral("INSERT INTO R_Point (ID, PointID, MemberID) VALUES (4, 23, 1)"));
    s.t.exec(QStringLiteral("INSERT INTO R_Point (ID, PointID, IntroducerID) VALUES (5, 24, 2)"));
    // PointID is 0, so this row belongs to none of the vouchers asked about below.
    s.t.exec(QStringLiteral("INSERT INTO R_Point (ID, PointID, CashInID, SaleID) VALUES (6, 0, 31, 10)"));
    for (qint64 id : {20, 21, 22})
        EXPECT_TRUE(isLinkedPointVoucher(s.t.conn(), id)) << id;
    // 25 has no R_Point row at all, which must also read as not linked.
    for (qint64 id : {23, 24, 25})
        EXPECT_FALSE(isLinkedPointVoucher(s.t.conn(), id)) << id;
}

namespace {

// Adds contacts for member 1, each followed by the update of the member's dates.
struct TouchStudio : CardStudio {
    // Contacts are numbered from 1 in the order they are added, and tests rely on that to change
    // or delete a particular one.
    qint64 nextId = 1;
    // The date must be ISO text, as it is used both in the SQL literal and in QDate::fromString.
    // It returns void so that ASSERT_TRUE can be used inside.
    void contact(const char *date)
    {
        t.exec(QStringLiteral("INSERT INTO U_Touch (ID, NameID, Name, Touch, TouchTime) VALUES (%1, 1, '王芳', '回访', #%2#)")
                   .arg(nextId++)
                   .arg(QLatin1String(date)));
        ASSERT_TRUE(t.db().ExecuteSql(touchDatesWidenSql(1, QDate::fromString(QLatin1String(date), Qt::ISODate))));
    }
    // A NULL column comes back as an invalid QDate.
    QDate date(const char *column) { return member(1, column).toDate(); }
};

} // namespace

TEST(TouchDates, FirstContactSetsBothAndOthersWidenThem)
{
    TouchStudio s;
    // Both dates are NULL before this, so widening has to take the first contact as earliest and
    // latest at once.
    s.contact("2025-03-10");
    EXPECT_EQ(s.date("FirstTouchDate"), QDate(2025, 3, 10));
    EXPECT_EQ(s.date("LatestTouchDate"), QDate(2025, 3, 10));
    s.contact("2025-01-05"); // back-dated
    EXPECT_EQ(s.date("FirstTouchDate"), QDate(2025, 1, 5));
    EXPECT_EQ(s.date("LatestTouchDate"), QDate(2025, 3, 10));
    s.contact("2025-02-01"); // in between: neither moves
    EXPECT_EQ(s.date("FirstTouchDate"), QDate(2025, 1, 5));
    EXPECT_EQ(s.date("LatestTouchDate"), QDate(2025, 3, 10));
    s.contact("2025-04-01");
    EXPECT_EQ(s.date("LatestTouchDate"), QDate(2025, 4, 1));
}

// Widening can only push the two dates apart. When a contact is moved or deleted they may have to
// come closer together, so they are worked out again from the rows that remain.
TEST(TouchDates, RecomputedFromTheContactsLeft)
{
    TouchStudio s;
    s.contact("2025-01-05");
    s.contact("2025-03-10");
    s.contact("2025-02-01");
    // The first contact's date is corrected, then the latest one deleted.
    s.t.exec(QStringLiteral("UPDATE U_Touch SET TouchTime = #2025-02-20# WHERE ID = 1"));
    ASSERT_TRUE(s.t.db().ExecuteSql(touchDatesRecomputeSql(1)));
    EXPECT_EQ(s.date("FirstTouchDate"), QDate(2025, 2, 1));
    EXPECT_EQ(s.date("LatestTouchDate"), QDate(2025, 3, 10));
    // With 10 March gone, the corrected 20 February becomes the latest.
    s.t.exec(QStringLiteral("DELETE FROM U_Touch WHERE ID = 2"));
    ASSERT_TRUE(s.t.db().ExecuteSql(touchDatesRecomputeSql(1)));
    EXPECT_EQ(s.date("LatestTouchDate"), QDate(2025, 2, 20));
    // Without contacts there is no earliest or latest, so both go back to NULL instead of keeping
    // old values.
    s.t.exec(QStringLiteral("DELETE FROM U_Touch"));
    ASSERT_TRUE(s.t.db().ExecuteSql(touchDatesRecomputeSql(1)));
    EXPECT_TRUE(s.member(1, "FirstTouchDate").isNull());
    EXPECT_TRUE(s.member(1, "LatestTouchDate").isNull());
}

TEST(TouchDates, NextContactSetAndCleared)
{
    TouchStudio s;
    ASSERT_TRUE(s.t.db().ExecuteSql(nextTouchDateSql(1, QDate(2025, 6, 1))));
    EXPECT_EQ(s.date("NextTouchDate"), QDate(2025, 6, 1));
    EXPECT_EQ(s.t.scalar(nextTouchDateReadSql(1)).toDate(), QDate(2025, 6, 1));
    // An invalid QDate clears the planned contact to NULL.
    ASSERT_TRUE(s.t.db().ExecuteSql(nextTouchDateSql(1, QDate())));
    EXPECT_TRUE(s.member(1, "NextTouchDate").isNull());
}

TEST(MemberLookup, EveryTermIsAnsweredByAnIndex)
{
    // No members are needed: the plan is asked for, and the look-up itself is not run.
    TestDatabase t;
    // SQLite has to be given the translated text, since that is what the connection would run, not
    // the SQL as the look-up writes it.
    const Translation tr = t.conn().translate(memberLookupSql(QStringLiteral("13900000001"), true));
    ASSERT_TRUE(tr.ok()) << tr.error.toStdString();
    QString plan;
    sqlite3_stmt *st = nullptr;
    const QByteArray native = (QStringLiteral("EXPLAIN QUERY PLAN ") + tr.sql).toUtf8();
    ASSERT_EQ(sqlite3_prepare_v2(t.conn().nativeHandle(), native.constData(), -1, &st, nullptr), SQLITE_OK);
    // Column 3 of EXPLAIN QUERY PLAN is the readable detail, with one row per step; the steps are
    // joined so they can be searched together.
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3))) + QLatin1Char('\n');
    sqlite3_finalize(st);
    // A look-up on a leave of the field must not read every member.
    EXPECT_FALSE(plan.contains(QLatin1String("SCAN U_Member"))) << plan.toStdString();
    // Each search term needs its own index; a single term without one would force a read of the
    // whole table.
    for (const char *index : {"IX_Member_Name", "IX_Member_Code", "IX_Member_Mobile", "IX_Member_VIPNO"})
        EXPECT_TRUE(plan.contains(QLatin1String(index))) << index << "\n" << plan.toStdString();
}

TEST(MemberLookup, AnOlderFileGetsTheCodeIndexAndKeepsItsMembers)
{
    // The process ID keeps test runs at the same time from sharing a file, and the remove clears
    // one left by an earlier run with the same ID.
    const QString path = QDir::temp().filePath(QStringLiteral("tykeshot-member-code-%1.db").arg(QCoreApplication::applicationPid()));
    QFile::remove(path);
    SchemaDefinition older = mainDatabaseDefinition();
    // Keeps only the first three migrations, so the file is created at an older schema version.
    older.migrations.resize(3);
    QString error;
    {
        // The block ends this connection before the file is opened again with the full definition.
        auto c = Connection::open(path, older, nullptr, &error);
        ASSERT_TRUE(c) << error.toStdString();
        ASSERT_TRUE(c->execute(QStringLiteral("INSERT INTO U_Member (ID, Closed, Code, Name) VALUES (901, 0, 'HY901', '老会员')")));
    }
    {
        // Opening with the full definition must apply the migrations the file still lacks,
        // bringing it to the current version.
        auto c = Connection::open(path, mainDatabaseDefinition(), nullptr, &error);
        ASSERT_TRUE(c) << error.toStdString();
        EXPECT_EQ(c->schemaVersion(), mainDatabaseDefinition().version());
        // Takes over the connection, so c is empty from here on and the native handle has to come
        // from db.
        Database db(std::move(c), QStringLiteral("Tykeshot"));
        const MemberLookupResult r = lookUpMember(db, QStringLiteral("HY901"), false);
        EXPECT_EQ(r.outcome, LookupOutcome::One);
        EXPECT_EQ(r.name, QStringLiteral("老会员"));
        sqlite3_stmt *st = nullptr;
        // Asks SQLite's own catalogue, because the look-up above would find the member without the
        // index too, only more slowly.
        ASSERT_EQ(sqlite3_prepare_v2(db.connection().nativeHandle(),
                                     "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'IX_Member_Code'", -1,
                                     &st, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 1);
        // The statement has to be finalized before db closes the connection at the end of the
        // block.
        sqlite3_finalize(st);
    }
    // Runs after the block, when the file is no longer open; some platforms refuse to delete an
    // open file.
    QFile::remove(path);
}
