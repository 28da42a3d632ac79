// SMS and today's reminders: sorting and batching 10,000 numbers (engine alone);
// 10,000 birthday greetings queued in one transaction against raw inserts of the
// same rows; and the reminder lists on the generated studio against the indexed
// SQLite queries a developer would write for the same rows.
#include "BenchCases.h"
#include "BenchStudio.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "reminders/RemindToday.h"
#include "resources/StartingContent.h"
#include "sms/SmsBatches.h"
#include "sms/SmsNumbers.h"
#include "sms/TdmSMS.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace tyke::bench {

namespace {

constexpr int kGreetings = 10000;
// The hand-written reminder statements below spell out dates counted from this day, and the
// greeting members have their birthday on it, so those must change together with it.
const QDateTime kNow(QDate(2026, 6, 15), QTime(10, 30));

// The number is padded to nine digits after "13", so mobile(1) is 13800000001 and different small
// values of i give different numbers.
QString mobile(int i) { return QStringLiteral("13%1").arg(800000000 + i, 9, 10, QLatin1Char('0')); }

// Numbers of every kind: mobile numbers of both groups, area-code numbers, and some that fit nothing.
QString numberList(int count)
{
    // Of ten numbers in a row, seven come from mobile(), one starts with 0755, one with 130, and
    // one is the same short 12345. For i = 7 the result is 07551000007 and for i = 8 it is
    // 13010000008. The last number is followed by a comma too.
    QString out;
    for (int i = 0; i < count; ++i) {
        switch (i % 10) {
        case 7: out += QStringLiteral("0755%1").arg(1000000 + i % 9000000); break;
        case 8: out += QStringLiteral("130%1").arg(10000000 + i, 8, 10, QLatin1Char('0')); break;
        case 9: out += QStringLiteral("12345"); break;
        default: out += mobile(i); break;
        }
        out += QLatin1Char(',');
    }
    return out;
}

// A studio of its own for the greetings: 10,000 members born on this day, a message
// store file for the module and a second one for the raw inserts.
struct GreetingBench {
    // Members are destroyed in reverse order, and this order relies on that: dm goes before the
    // databases it was given as plain pointers, and the directory is removed after the stores in
    // it are closed.
    QTemporaryDir dir;
    std::unique_ptr<Database> studio;
    std::unique_ptr<Database> store;
    std::unique_ptr<Database> rawStore;
    std::unique_ptr<TdmSMS> dm;
    // The bracketed part is the placeholder for the member's name; the raw benchmarks replace it
    // themselves for each row.
    const QString text = QStringLiteral("[会员姓名]您好！小脚丫儿童摄影祝宝宝生日快乐，健康快乐每一天！");

    bool open()
    {
        studio = std::make_unique<Database>(Connection::openInMemory(mainDatabaseDefinition()), QStringLiteral("Tykeshot"));
        // The clock is pinned before the module is created, so the greeting run sees the same
        // moment that the raw side writes as its creation date.
        studio->connection().clock().setFixed(kNow);
        Connection &c = studio->connection();
        c.begin();
        // Each member is born on 15 June 2021, the month and day of kNow, so all 10,000 are due.
        // Name and number follow from the ID, which lets the raw side build the same values
        // without reading this table.
        for (int i = 1; i <= kGreetings; ++i)
            c.execute(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, Birthday, Mobile, SendBirthday) VALUES (%1, 0, '会员%1', #2021-06-15#, '%2', -1)")
                          .arg(i)
                          .arg(mobile(i)));
        c.commit();
        // Both stores are files made from the same definition, so the two sides write to the same
        // kind of table on disk.
        auto s = Connection::open(dir.filePath(QStringLiteral("Sindle.db")), smsDatabaseDefinition());
        auto r = Connection::open(dir.filePath(QStringLiteral("Raw.db")), smsDatabaseDefinition());
        if (!s || !r)
            return false;
        store = std::make_unique<Database>(std::move(s), QStringLiteral("Sindle"));
        rawStore = std::make_unique<Database>(std::move(r), QStringLiteral("Sindle"));
        // The account has ID 1, the one that SendBirthdayAccount names below and that the raw
        // inserts write as AccountID.
        store->ExecuteSql(QStringLiteral("INSERT INTO U_Account (ID, MsgID, SPID, Name, UserName, Closed) VALUES (1, 1, 1, 'E', 'u', 0)"));
        dm = std::make_unique<TdmSMS>(store.get(), studio.get(), 1);
        dm->onMessage = [](const QString &m) { std::fprintf(stderr, "sms: %s\n", qPrintable(m)); };
        dm->ConnectStore();
        // Each timer is stopped after the call before it, ConnectStore here and LoadSettings
        // further down, so that a start inside that call is undone as well. A timer left running
        // could add work of its own to the measured runs.
        dm->tmSender.stop();
        dm->SetSetting(QStringLiteral("UseSendBirthday"), QStringLiteral("True"));
        // The sending time lies before the 10:30 of the pinned clock, so it has already passed
        // when the run is made.
        dm->SetSetting(QStringLiteral("SendBirthdayTimes"), QStringLiteral("09:00"));
        dm->SetSetting(QStringLiteral("SendBirthdayAccount"), QStringLiteral("1"));
        dm->SetSetting(QStringLiteral("SendBirthdayMessage"), text);
        dm->LoadSettings();
        dm->tmSMSTimes.stop();
        return true;
    }
    void reset(Database &db)
    {
        // Each pass has to start from an empty message table, or the later passes would insert
        // into a growing one. The module's store also needs LastBirthdayDate reset, because
        // BirthdayRun is called again and again on the same pinned day.
        db.connection().executeNative(QStringLiteral("DELETE FROM U_SMS"));
        if (&db == store.get())
            dm->SetSetting(QStringLiteral("LastBirthdayDate"), QString());
    }
};

GreetingBench &greetings()
{
    static GreetingBench g;
    // Static initialisation makes this run once, in whichever greeting benchmark comes first. The
    // callers ask for the studio before their timed loop, so building it is not measured.
    static const bool ok = g.open();
    if (!ok)
        std::fprintf(stderr, "cannot open the greeting studio\n");
    return g;
}

// The reminder list of a kind: the engine's statement for the node, and the same rows by hand.
struct ReminderCase {
    const char *name;
    // Position in RemindToday::kinds(); reordering that list would pair a case with the wrong
    // statement.
    int kind;
    int days;
    // Holds a complete SELECT, not just a window. Its dates are already worked out from kNow and
    // days, so a change to either must be carried over here by hand.
    const char *nativeWindow;
};

#define MEMBER_COLUMNS "U_Member.ID, U_Member.Name, U_Member.ChildName, U_Member.PetName, U_Member.Personnel, U_Member.Sex, " \
                       "U_Member.Birthday, U_Member.LunarBirthday, U_Member.Horoscope, U_Member.Mobile, U_Member.Tel, " \
                       "U_Member.Address, U_Member.ZIP, U_Member.Email, U_Member.VIPType, U_Member.VIPNO"
// The head ends with a comma and the tail begins with one, so that each case can put its own staff
// and date columns in between.
#define SALE_HEAD "U_Member.ID, U_Member.Name, U_Member.ChildName, U_Member.Sex, U_Sale.Code, U_Sale.Package, U_Sale.Sales, " \
                  "U_Sale.AccountPayable, U_Sale.AccountPaid, "
#define SALE_TAIL ", U_Member.Birthday, U_Member.LunarBirthday, U_Member.Horoscope, U_Member.Mobile, U_Member.Tel, " \
                  "U_Member.Address, U_Member.ZIP, U_Member.Email, U_Member.VIPType, U_Member.VIPNO, U_SaleD.Remark"
// The unary plus keeps SQLite from using an index for the Closed test, which leaves the planner to
// work from the date range or the joins.
#define SALE_FROM " FROM U_Sale JOIN U_Member ON U_Sale.NameID = U_Member.ID JOIN U_SaleD ON U_Sale.ID = U_SaleD.MasterID WHERE +U_Member.Closed = 0 AND "

// The sale windows are half open: one day ahead runs from 15 June up to but not including 17 June,
// and so covers today and tomorrow with any time of day. The birthday window compares month and
// day as text with both ends included, which works because 06-15 to 06-18 does not cross the year
// end. The last case takes births from 2 to 7 March 2026, which are 105 down to 100 days before
// kNow.
const ReminderCase kReminders[] = {
    {"birthday_3d", 0, 3, "SELECT " MEMBER_COLUMNS " FROM U_Member WHERE Closed = 0 AND strftime('%m-%d', Birthday) BETWEEN '06-15' AND '06-18' ORDER BY U_Member.ID"},
    {"reserve_1d", 1, 1, "SELECT " SALE_HEAD "U_SaleD.Operator, U_SaleD.Camerist, U_SaleD.ReserveDate" SALE_TAIL SALE_FROM
                         "U_SaleD.ReserveDate >= '2026-06-15 00:00:00' AND U_SaleD.ReserveDate < '2026-06-17 00:00:00' ORDER BY U_SaleD.ReserveDate, U_SaleD.ID"},
    {"take_7d", 2, 7, "SELECT " SALE_HEAD "U_SaleD.Operator, U_SaleD.Camerist, U_SaleD.TakeDate" SALE_TAIL SALE_FROM
                      "U_SaleD.TakeDate >= '2026-06-15 00:00:00' AND U_SaleD.TakeDate < '2026-06-23 00:00:00' ORDER BY U_SaleD.TakeDate, U_SaleD.ID"},
    {"get_1d", 6, 1, "SELECT " SALE_HEAD "U_SaleD.Getter, U_SaleD.GetDate" SALE_TAIL SALE_FROM
                     "U_SaleD.GetDate >= '2026-06-15 00:00:00' AND U_SaleD.GetDate < '2026-06-17 00:00:00' ORDER BY U_SaleD.GetDate, U_SaleD.ID"},
    {"age100_5d", 8, 5, "SELECT " MEMBER_COLUMNS " FROM U_Member WHERE +Closed = 0 AND Birthday >= '2026-03-02 00:00:00' AND Birthday < '2026-03-08 00:00:00' ORDER BY U_Member.ID"},
};

#undef MEMBER_COLUMNS
#undef SALE_HEAD
#undef SALE_TAIL
#undef SALE_FROM

} // namespace

void registerSmsCases()
{
    benchmark::RegisterBenchmark("sms_classify_batch_10k", [](benchmark::State &state) {
        // The list and the text are built before the loop, so only classifying and batching are
        // timed. The groups and the entries are new in each pass, so the counter shows one pass
        // and not a sum.
        const QString numbers = numberList(10000);
        const QString text = QString(71, QChar(0x795D));
        int entries = 0;
        for (auto _ : state) {
            NumberGroups g;
            SmsNumbers::ClassifyNumbers(numbers, &g);
            QVector<SmsEntry> out;
            SmsBatches::PrepareBatches(text, g.lines, &out);
            entries = int(out.size());
            benchmark::DoNotOptimize(out.data());
        }
        state.counters["entries"] = entries;
    })->Unit(benchmark::kMillisecond);

    // Iterations(10) adds "/iterations:10" to the run's name on both sides, which the reporter
    // strips before it matches them.
    benchmark::RegisterBenchmark("sms_greetings_10k/engine", [](benchmark::State &state) {
        GreetingBench &g = greetings();
        for (auto _ : state) {
            // Emptying the table is kept out of the measured time; only the greeting run itself
            // counts.
            state.PauseTiming();
            g.reset(*g.store);
            state.ResumeTiming();
            if (!g.dm->BirthdayRun()) {
                state.SkipWithError("the greeting run queued nothing");
                break;
            }
        }
    })->Unit(benchmark::kMillisecond)->Iterations(10);

    // The raw side writes the same rows as native INSERT statements, one per greeting,
    // in one transaction, as the order batch's raw side does.
    benchmark::RegisterBenchmark("sms_greetings_10k/raw", [](benchmark::State &state) {
        GreetingBench &g = greetings();
        // The native handle goes straight to SQLite, past the engine's translation of SQL.
        sqlite3 *db = g.rawStore->connection().nativeHandle();
        const QString created = kNow.toString(QStringLiteral("yyyy-MM-dd hh:mm:00"));
        for (auto _ : state) {
            state.PauseTiming();
            g.reset(*g.rawStore);
            state.ResumeTiming();
            // Without this transaction each insert would commit on its own, and the time would
            // mostly be that of 10,000 commits.
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (int i = 1; i <= kGreetings; ++i) {
                QString text = g.text;
                text.replace(QStringLiteral("[会员姓名]"), QStringLiteral("会员%1").arg(i));
                // Passing the strings in one arg call fills the places in a single pass, so a
                // percent sign inside the message could not be taken for a further place. Creating
                // the GUID and filling in the name belong to the measured work.
                const QByteArray sql = QStringLiteral("INSERT INTO U_SMS (AccountID, TypeID, GUID, ID, Mobile, Message, CreateDate, Timing) "
                                                      "VALUES (1, 2, '%1', %2, '%3', '%4', '%5', NULL)")
                                           .arg(Database::NewGuid(), QString::number(i), mobile(i), text, created)
                                           .toUtf8();
                sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
    })->Unit(benchmark::kMillisecond)->Iterations(10);

    // For comparison only: the same rows through one prepared statement with bound values.
    benchmark::RegisterBenchmark("sms_greetings_10k_bound/engine", [](benchmark::State &state) {
        // The same greeting run as above, registered under a second name because the reporter
        // needs an engine side to form a ratio for the bound inserts.
        GreetingBench &g = greetings();
        for (auto _ : state) {
            state.PauseTiming();
            g.reset(*g.store);
            state.ResumeTiming();
            g.dm->BirthdayRun();
        }
    })->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("sms_greetings_10k_bound/raw", [](benchmark::State &state) {
        GreetingBench &g = greetings();
        sqlite3 *db = g.rawStore->connection().nativeHandle();
        sqlite3_stmt *st = nullptr;
        // Prepared once and outside the timing, so the loop pays only for binding and stepping.
        sqlite3_prepare_v2(db, "INSERT INTO U_SMS (AccountID, TypeID, GUID, ID, Mobile, Message, CreateDate, Timing) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, NULL)",
                           -1, &st, nullptr);
        const QByteArray created = kNow.toString(QStringLiteral("yyyy-MM-dd hh:mm:00")).toUtf8();
        for (auto _ : state) {
            state.PauseTiming();
            g.reset(*g.rawStore);
            state.ResumeTiming();
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (int i = 1; i <= kGreetings; ++i) {
                const QByteArray guid = Database::NewGuid().toUtf8();
                const QByteArray number = mobile(i).toUtf8();
                QString text = g.text;
                // replace changes the string in place, which is why the text is copied afresh for
                // each member; otherwise the first name would stay in all later messages.
                const QByteArray message = text.replace(QStringLiteral("[会员姓名]"), QStringLiteral("会员%1").arg(i)).toUtf8();
                sqlite3_bind_int(st, 1, 1);
                sqlite3_bind_int(st, 2, 2);
                // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend
                // on how long these local byte arrays live.
                sqlite3_bind_text(st, 3, guid.constData(), int(guid.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(st, 4, i);
                sqlite3_bind_text(st, 5, number.constData(), int(number.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 6, message.constData(), int(message.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 7, created.constData(), int(created.size()), SQLITE_TRANSIENT);
                sqlite3_step(st);
                // A stepped statement must be reset before it can be bound again. Reset keeps the
                // old values, but all seven are bound anew in the next turn.
                sqlite3_reset(st);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(st);
    })->Unit(benchmark::kMillisecond)->Iterations(10);

    for (const ReminderCase &c : kReminders) {
        const RemindKind &k = RemindToday::kinds()[c.kind];
        // The order has to match the one in the hand-written statement: members by ID, sales by
        // the date of their kind, with the detail row's ID to settle equal dates.
        const QString order = k.table == QLatin1String("U_Member") ? QStringLiteral(" ORDER BY U_Member.ID")
                                                                  : QStringLiteral(" ORDER BY ") + k.dateColumn + QStringLiteral(", U_SaleD.ID");
        // The statement is put together from the reminder module's own parts, so the benchmark
        // follows changes made there. The date is passed in from kNow and not taken from the
        // system clock.
        const QString jet = RemindToday::columnList(k, [](const QString &t, const QString &f) { return TCatalogue::DisplayNameMarker(t, f); })
            + RemindToday::fromPart(k) + RemindToday::windowCondition(k, c.days, kNow.date()) + order;
        // Going through registerQueryPair also puts these lists under verifyQueryPairs, which the
        // greeting benchmarks, registered directly, are not.
        registerQueryPair(std::string("reminders/") + c.name, jet, QString::fromUtf8(c.nativeWindow), 1LL << 62);
    }
}

} // namespace tyke::bench
