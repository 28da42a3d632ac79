// Importing into a studio database file: exact values, refused rows with their
// reasons, all or nothing, the clear box, IDs, related choices, the targets allowed.
#include "importer/FixtureWriters.h"
#include "foundation/DatabaseRestore.h"
#include "foundation/StoredTextCipher.h"
#include "importer/ImportRunner.h"
#include "importer/TargetDatabase.h"
#include "importer/ValueConverter.h"
#include "resources/StartingContent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

using namespace tyke;
using namespace tyke::importer;

namespace {

// Runs whole imports against a throwaway studio database and checks what reached the tables, what
// was refused and what was left untouched. A test opens a Studio, writes a source file into its
// folder, describes the import as ImportFileJob values and hands them to ImportRunner. The runner
// is given the database by path, so results are read back through the Studio's own connection,
// which stays open during the run. Value conversion is also tested on its own, without a database.
// Fixtures for .xls and Access come from the fixture writers, .xlsx from libxlsxwriter, and CSV is
// written directly.
std::string s(const QString &q) { return q.toStdString(); }

// A fresh database per instance, so counts and IDs in one test owe nothing to another. The order
// of the members matters: they are destroyed in reverse, so the connection goes before
// QTemporaryDir removes the folder that holds its file.
struct Studio {
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<Connection> conn;
    Studio()
    {
        // QTemporaryDir makes only its own folder, so neither Database nor the file in it exists
        // yet and the open call below has to create both.
        file = dir.filePath(QStringLiteral("Database/Tykeshot.db"));
        QString error;
        conn = Connection::open(file, mainDatabaseDefinition(), nullptr, &error);
        EXPECT_TRUE(conn) << s(error);
    }
    // The ASSERT leaves only this helper, not the calling test: after a failed statement the test
    // is marked as failed but carries on.
    void exec(const QString &sql) { ASSERT_TRUE(conn->execute(sql)) << s(conn->lastError().message); }
    ResultSet select(const QString &sql)
    {
        ResultSet rs;
        EXPECT_TRUE(conn->select(sql, rs)) << s(conn->lastError().message);
        return rs;
    }
    qint64 count(const QString &table) { return select(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table).integer(0, QStringLiteral("N")); }
    // Writes the text as UTF-8 without a byte order mark and returns the full path. The name may
    // hold folders, as in a/members.csv, which lets two sources share a file name; mkpath creates
    // them first because QFile does not. The file is closed when f goes out of scope, so its bytes
    // are on disk before a runner reads it.
    QString csv(const QString &name, const QString &text)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }
};

// The field name fills both target strings of the entry. An entry with both left empty counts as
// not mapped, as FilesWithoutMappingAreSkipped shows.
MappingEntry map(const QString &source, const QString &field)
{
    return {source, field, field, false};
}

// The usual job: one source table into U_Member of the given Studio. Tests change targetFile,
// targetTable, mapping.type or targetLock afterwards where they need something else. No lock is
// set here, so a run started from this job has to take the database lock itself.
ImportFileJob memberJob(const Studio &st, const QString &path, SourceKind kind, const QString &table,
                        QVector<MappingEntry> entries)
{
    ImportFileJob job;
    job.sourcePath = path;
    job.kind = kind;
    job.sourceTable = table;
    job.targetFile = st.file;
    job.targetTable = QStringLiteral("U_Member");
    job.targetCaption = QStringLiteral("Tykeshot 会员表");
    job.mapping.entries = std::move(entries);
    return job;
}

// Four records after the header, two for each outcome. The first has money with five decimals,
// stored as 1234.5679; the second mixes empty cells with a date written in Chinese. The third
// names 30 February and the fourth has words for an amount, so both are refused, each with its own
// reason. Changing a record changes the counts that the tests expect.
const QString kMembersCsv = QStringLiteral("姓名,手机,生日,储值,积分,备注\n"
                                           "王小明,13812345678,2019-03-05,1234.56789,12.5,第一位\n"
                                           "李四,,2019年3月6日,0.1,,\n"
                                           "坏日期,139,2019-02-30,5,,\n"
                                           "坏金额,,,十元,,\n");

QVector<MappingEntry> memberMapping()
{
    return {map(QStringLiteral("姓名"), QStringLiteral("Name")), map(QStringLiteral("手机"), QStringLiteral("Mobile")),
            map(QStringLiteral("生日"), QStringLiteral("Birthday")), map(QStringLiteral("储值"), QStringLiteral("Account")),
            map(QStringLiteral("积分"), QStringLiteral("Point")), map(QStringLiteral("备注"), QStringLiteral("Remark"))};
}

// The same two members in every source format: a phone number stored as a number,
// a date cell, money to four places, Chinese text with a "#", a column without a
// header, and empty cells. Returns the source table's name.
QString writeMembers(SourceKind kind, const QString &path)
{
    const QVariant none;
    const QDateTime birthday(QDate(2019, 3, 5), QTime(0, 0));
    const std::vector<test::FixtureRow> rows{
        {QStringLiteral("姓名"), QStringLiteral("手机"), QStringLiteral("生日"), QStringLiteral("储值"), none, QStringLiteral("备注")},
        {QStringLiteral("王小明"), 13812345678.0, birthday, 1234.5678, none, QStringLiteral("喜欢#拍照")},
        {QStringLiteral("李四"), none, none, none, QStringLiteral("无标题列"), none},
    };
    switch (kind) {
    case SourceKind::Excel:
        return test::writeXls(path, {{QStringLiteral("会员"), rows}}) ? QStringLiteral("会员") : QString();
    case SourceKind::Excel2007: {
        lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "会员");
        lxw_format *date = workbook_add_format(wb);
        // Excel stores a date as a plain number, so only this number format marks the cell as a
        // date for a reader.
        format_set_num_format(date, "yyyy-mm-dd");
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t c = 0; c < rows[r].size(); ++c) {
                // A null cell matches none of the three types below and is not written, so the
                // sheet has no such cell at all.
                const QVariant &v = rows[r][c];
                if (v.typeId() == QMetaType::QString)
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
                else if (v.typeId() == QMetaType::Double)
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
                else if (v.typeId() == QMetaType::QDateTime) {
                    // The date is fixed rather than read from v, which works because birthday is
                    // the single date in rows.
                    lxw_datetime d{2019, 3, 5, 0, 0, 0};
                    worksheet_write_datetime(ws, lxw_row_t(r), lxw_col_t(c), &d, date);
                }
            }
        }
        // workbook_close writes the file and frees the workbook, so wb, ws and date are invalid
        // afterwards and this is where a write error shows.
        return workbook_close(wb) == LXW_NO_ERROR ? QStringLiteral("会员") : QString();
    }
    case SourceKind::Access:
    case SourceKind::Access2007: {
        // An Access column always has a name; money is written as its exact decimal text.
        test::MdbTable table{QStringLiteral("会员"),
                             {{QStringLiteral("姓名"), test::MdbColumnType::Text},
                              {QStringLiteral("手机"), test::MdbColumnType::Double},
                              {QStringLiteral("生日"), test::MdbColumnType::DateTime},
                              {QStringLiteral("储值"), test::MdbColumnType::Money},
                              {QStringLiteral("其它"), test::MdbColumnType::Text},
                              {QStringLiteral("备注"), test::MdbColumnType::Text}},
                             {rows[1], rows[2]}};
        // Row 0 here is the first member, since the header row became the column names, and index
        // 3 is the money column. The table holds copies, so rows keeps its double.
        table.rows[0][3] = QStringLiteral("1234.5678");
        return test::writeMdb(path, {table}, kind == SourceKind::Access2007) ? QStringLiteral("会员") : QString();
    }
    case SourceKind::Csv: {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        // This sample is GBK with CRLF line ends and one quoted field, whereas Studio::csv writes
        // UTF-8 with LF. Between them the reader has to recognise both encodings.
        f.write(toGbk(QStringLiteral("姓名,手机,生日,储值,,备注\r\n王小明,13812345678,2019-03-05,1234.5678,,\"喜欢#拍照\"\r\n"
                                            "李四,,,,无标题列,\r\n")));
        return QFileInfo(path).fileName();
    }
    }
    return {};
}

} // namespace

TEST(ImportRunnerTest, EveryFormatImportsTheSameMembersExactly)
{
    struct Case {
        SourceKind kind;
        const char *file;
    } cases[] = {
        {SourceKind::Excel, "会员.xls"},        {SourceKind::Excel2007, "会员.xlsx"}, {SourceKind::Access, "会员.mdb"},
        {SourceKind::Access2007, "会员.accdb"}, {SourceKind::Csv, "会员.csv"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Studio st;
        const QString path = st.dir.filePath(QString::fromUtf8(c.file));
        const QString table = writeMembers(c.kind, path);
        ASSERT_FALSE(table.isEmpty());
        ImportFileJob job = memberJob(st, path, c.kind, table,
                                      {map(QStringLiteral("姓名"), QStringLiteral("Name")), map(QStringLiteral("手机"), QStringLiteral("Mobile")),
                                       map(QStringLiteral("生日"), QStringLiteral("Birthday")), map(QStringLiteral("储值"), QStringLiteral("Account")),
                                       map(QStringLiteral("备注"), QStringLiteral("Remark"))});
        const ImportResult r = ImportRunner({job}, {}).run();
        ASSERT_EQ(r.outcome, ImportResult::Done) << s(r.error);
        EXPECT_EQ(r.imported, 2);
        EXPECT_EQ(r.refused, 0) << (r.refusedRows.empty() ? std::string() : s(r.refusedRows.front().reason));

        const ResultSet rs = st.select(QStringLiteral("SELECT Name, Mobile, Birthday, Account, Remark FROM U_Member ORDER BY ID"));
        ASSERT_EQ(rs.rowCount(), 2);
        EXPECT_EQ(s(rs.text(0, QStringLiteral("Name"))), "王小明");
        EXPECT_EQ(s(rs.text(0, QStringLiteral("Mobile"))), "13812345678") << "a number in a text field keeps all its digits";
        EXPECT_EQ(rs.value(0, QStringLiteral("Birthday")).toDateTime(), QDateTime(QDate(2019, 3, 5), QTime(0, 0)));
        // Compared without a tolerance: the Access file holds the amount as 12345678 units of
        // 1/10000 and the CSV file as text, yet both must come back as the double nearest to
        // 1234.5678.
        EXPECT_EQ(rs.value(0, QStringLiteral("Account")).toDouble(), 1234.5678);
        EXPECT_EQ(s(rs.text(0, QStringLiteral("Remark"))), "喜欢#拍照");
        EXPECT_EQ(s(rs.text(1, QStringLiteral("Name"))), "李四");
        for (const char *empty : {"Mobile", "Birthday", "Account", "Remark"})
            EXPECT_TRUE(rs.value(1, QString::fromLatin1(empty)).isNull()) << empty << " of an empty cell";
    }
}

TEST(ValueConverterTest, ByTargetKind)
{
    // The second member marks a long text field: 256 characters are refused when it is false and
    // kept when it is true.
    const TargetColumn text{ColumnKind::Text, false}, memo{ColumnKind::Text, true}, integer{ColumnKind::Integer, false},
        money{ColumnKind::Money, false}, date{ColumnKind::Date, false}, flag{ColumnKind::Flag, false},
        real{ColumnKind::Double, false};
    // Expected results by rule. 1234.56789 is 12345678.9 units of 1/10000, which rounds to
    // 12345679, so 1234.5679 is stored. 0.1 + 0.2 + 0.7 rounds to exactly 1 and is stored as the
    // integer 1. 2.5 becomes 2 because halves go to the even neighbour. A yes is stored as -1, a
    // date as text with a time of midnight, and a date put into a text field loses the time.
    struct Case {
        const char *name;
        SourceValue value;
        TargetColumn column;
        bool ok;
        // An invalid QVariant with ok true means that NULL is expected; with ok false this member
        // is not looked at.
        QVariant stored;
    } cases[] = {
        {"phone number into text", SourceValue::ofNumber(13812345678.0), text, true, QStringLiteral("13812345678")},
        {"decimal into text", SourceValue::ofNumber(12.5), text, true, QStringLiteral("12.5")},
        {"date into text", SourceValue::ofDate(QDateTime(QDate(2019, 3, 5), QTime(0, 0))), text, true, QStringLiteral("2019-03-05")},
        {"long text refused", SourceValue::ofText(QString(256, QLatin1Char('x'))), text, false, {}},
        {"long text into memo", SourceValue::ofText(QString(256, QLatin1Char('x'))), memo, true, QString(256, QLatin1Char('x'))},
        {"empty is NULL", SourceValue(), integer, true, {}},
        {"whole number", SourceValue::ofText(QStringLiteral(" 1,024 ")), integer, true, qint64(1024)},
        {"half to even", SourceValue::ofNumber(2.5), integer, true, qint64(2)},
        {"not a number", SourceValue::ofText(QStringLiteral("三")), integer, false, {}},
        {"money exact to four places", SourceValue::ofNumber(1234.56789), money, true, 1234.5679},
        {"money from exact text", SourceValue::ofNumber(1999.9999, QStringLiteral("1999.9999")), money, true, 1999.9999},
        {"money with a sign and separator", SourceValue::ofText(QStringLiteral("¥1,200.50")), money, true, 1200.5},
        {"whole money as integer", SourceValue::ofNumber(0.1 + 0.2 + 0.7), money, true, qint64(1)},
        {"money refused", SourceValue::ofText(QStringLiteral("十元")), money, false, {}},
        {"date from serial", SourceValue::ofNumber(43529), date, true, QStringLiteral("2019-03-05 00:00:00")},
        {"date from Chinese text", SourceValue::ofText(QStringLiteral("2019年3月5日")), date, true, QStringLiteral("2019-03-05 00:00:00")},
        {"date from compact text", SourceValue::ofText(QStringLiteral("20190305")), date, true, QStringLiteral("2019-03-05 00:00:00")},
        {"impossible date", SourceValue::ofText(QStringLiteral("2019-02-30")), date, false, {}},
        {"yes", SourceValue::ofText(QStringLiteral("是")), flag, true, qint64(-1)},
        {"no", SourceValue::ofBool(false), flag, true, qint64(0)},
        {"neither", SourceValue::ofText(QStringLiteral("也许")), flag, false, {}},
        {"double", SourceValue::ofText(QStringLiteral("12.25")), real, true, 12.25},
    };
    for (const Case &c : cases) {
        // The last argument selects the 1904 date system. With false, serial 43529 counts from 30
        // December 1899 and falls on 2019-03-05; the check after the loop passes true and 42067,
        // since 42067 + 1462 = 43529.
        const Converted r = convertValue(c.value, c.column, false);
        EXPECT_EQ(r.ok, c.ok) << c.name << " " << s(r.reason);
        if (c.ok)
            EXPECT_EQ(r.value, c.stored) << c.name << " got " << s(r.value.toString());
        else
            EXPECT_FALSE(r.reason.isEmpty()) << c.name;
    }
    // The 1904 system moves a serial by 1462 days.
    EXPECT_EQ(convertValue(SourceValue::ofNumber(42067), date, true).value, QVariant(QStringLiteral("2019-03-05 00:00:00")));
}

TEST(ImportRunnerTest, ImportsExactValuesAndListsRefusedRows)
{
    Studio st;
    st.exec(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (120, '老会员')"));
    const QString path = st.csv(QStringLiteral("members.csv"), kMembersCsv);
    QStringList log;
    ImportRunner runner({memberJob(st, path, SourceKind::Csv, QStringLiteral("members.csv"), memberMapping())}, {});
    const ImportResult r = runner.run(nullptr, {}, [&](const QString &l) { log << l; });
    ASSERT_EQ(r.outcome, ImportResult::Done) << s(r.error);
    EXPECT_EQ(r.read, 4);
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(r.refused, 2);
    ASSERT_EQ(r.refusedRows.size(), 2);
    EXPECT_EQ(r.refusedRows[0].record, 3);
    EXPECT_TRUE(r.refusedRows[0].reason.contains(QStringLiteral("不是日期"))) << s(r.refusedRows[0].reason);
    EXPECT_TRUE(r.refusedRows[1].reason.contains(QStringLiteral("不是金额"))) << s(r.refusedRows[1].reason);
    EXPECT_TRUE(r.summary().contains(QStringLiteral("2 条记录未能导入"))) << s(r.summary());
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QStringLiteral("未导入 members.csv 第 3 条记录")));

    const ResultSet rs = st.select(QStringLiteral("SELECT ID, Name, PYCode, Mobile, Birthday, Account, Point, Remark, Closed, [GUID] "
                                                  "FROM U_Member WHERE ID > 120 ORDER BY ID"));
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.integer(0, QStringLiteral("ID")), 121) << "IDs continue after the largest";
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Name"))), "王小明");
    // PYCode is not in the mapping: it is derived from the name, one letter for each of its three
    // characters.
    EXPECT_EQ(s(rs.text(0, QStringLiteral("PYCode"))), "WXM") << "found by initials like members entered at the desk";
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Mobile"))), "13812345678");
    EXPECT_EQ(rs.value(0, QStringLiteral("Birthday")).toDateTime(), QDateTime(QDate(2019, 3, 5), QTime(0, 0)));
    EXPECT_EQ(rs.value(0, QStringLiteral("Account")).toDouble(), 1234.5679);
    EXPECT_EQ(rs.value(0, QStringLiteral("Point")).toDouble(), 12.5);
    EXPECT_EQ(rs.integer(0, QStringLiteral("Closed")), 0);
    // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(rs.text(0, QStringLiteral("GUID")).size(), 38);
    EXPECT_EQ(rs.integer(1, QStringLiteral("ID")), 122);
    EXPECT_TRUE(rs.value(1, QStringLiteral("Mobile")).isNull()) << "an empty cell stays NULL";
    EXPECT_EQ(rs.value(1, QStringLiteral("Account")).toDouble(), 0.1);
}

TEST(ImportRunnerTest, FailureMidImportChangesNothingEvenTheClearing)
{
    Studio st;
    st.exec(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (7, '老会员')"));
    const QString good = st.csv(QStringLiteral("a/members.csv"), kMembersCsv);
    const QString broken = st.dir.filePath(QStringLiteral("broken.xlsx"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text starts with the ZIP signature that a real .xlsx has, but no archive follows, so
    // opening it as a workbook fails.
    f.write("PK\x03\x04 not really a workbook");
    f.close();
    ImportOptions options;
    options.clearTargets = true;
    ImportRunner runner({memberJob(st, good, SourceKind::Csv, QStringLiteral("members.csv"), memberMapping()),
                         memberJob(st, broken, SourceKind::Excel2007, QStringLiteral("会员"), memberMapping())},
                        options);
    const ImportResult r = runner.run();
    EXPECT_EQ(r.outcome, ImportResult::Failed);
    EXPECT_TRUE(r.summary().contains(QStringLiteral("没有任何改动"))) << s(r.summary());
    // The 1 is the old member alone: 0 would mean that the clearing stayed, 3 that the first
    // file's two rows did.
    EXPECT_EQ(st.count(QStringLiteral("U_Member")), 1);
    EXPECT_EQ(s(st.select(QStringLiteral("SELECT Name FROM U_Member")).text(0, QStringLiteral("Name"))), "老会员");
    // The backup taken before clearing holds the old row.
    ASSERT_EQ(r.backups.size(), 1);
    // Both jobs name the same database, so one backup is enough for the run. It is kept although
    // the run failed.
    auto backup = Connection::open(r.backups.front(), mainDatabaseDefinition());
    ASSERT_TRUE(backup);
    ResultSet rs;
    ASSERT_TRUE(backup->select(QStringLiteral("SELECT Name FROM U_Member"), rs));
    EXPECT_EQ(rs.rowCount(), 1);
}

TEST(ImportRunnerTest, WriteErrorOnALaterRowUndoesTheEarlierRowsAndTheClearing)
{
    Studio st;
    st.exec(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (7, '老会员')"));
    // The database fails (not a refused row) when the third member is written.
    char *message = nullptr;
    // -9223372036854775807 - 1 is the smallest 64-bit integer and its absolute value does not fit,
    // so abs raises an integer overflow error in SQLite. The WHEN clause limits that to one name.
    // The trigger is stored in the database file, so it also fires on the connection that the
    // runner opens for itself.
    ASSERT_EQ(sqlite3_exec(st.conn->nativeHandle(),
                           "CREATE TRIGGER FailLater AFTER INSERT ON U_Member WHEN NEW.Name = '丙' "
                           "BEGIN SELECT abs(-9223372036854775807 - 1); END",
                           nullptr, nullptr, &message),
              SQLITE_OK)
        << (message ? message : "");
    const QString path = st.csv(QStringLiteral("members.csv"), QStringLiteral("姓名\n甲\n乙\n丙\n丁\n"));
    ImportOptions options;
    options.clearTargets = true;
    ImportRunner runner({memberJob(st, path, SourceKind::Csv, QStringLiteral("members.csv"), {map(QStringLiteral("姓名"), QStringLiteral("Name"))})},
                        options);
    const ImportResult r = runner.run();
    EXPECT_EQ(r.outcome, ImportResult::Failed);
    EXPECT_FALSE(r.summary().contains(QStringLiteral("导入完成"))) << s(r.summary());
    EXPECT_TRUE(r.summary().contains(QStringLiteral("没有任何改动"))) << s(r.summary());
    const ResultSet rs = st.select(QStringLiteral("SELECT ID, Name FROM U_Member"));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.integer(0, QStringLiteral("ID")), 7);
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Name"))), "老会员");
}

TEST(ImportRunnerTest, CancelLeavesNothing)
{
    Studio st;
    const QString path = st.csv(QStringLiteral("members.csv"), kMembersCsv);
    // The flag is set before the run starts, so the result does not depend on timing.
    std::atomic<bool> cancel{true};
    ImportRunner runner({memberJob(st, path, SourceKind::Csv, QStringLiteral("members.csv"), memberMapping())}, {});
    const ImportResult r = runner.run(&cancel);
    EXPECT_EQ(r.outcome, ImportResult::Cancelled);
    EXPECT_EQ(st.count(QStringLiteral("U_Member")), 0);
}

// clearTargets applies to a table, not to a job: U_Member is emptied before the first file and
// left alone before the second.
TEST(ImportRunnerTest, ClearBoxClearsEachTableOnceAndIdsKeepTheOldMaximum)
{
    Studio st;
    st.exec(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (120, '老会员')"));
    // The same file name in two folders: both files are imported, each with its own mapping.
    const QString a = st.csv(QStringLiteral("a/members.csv"), QStringLiteral("姓名\n甲\n乙\n"));
    const QString b = st.csv(QStringLiteral("b/members.csv"), QStringLiteral("名字,手机\n丙,13900000000\n"));
    ImportOptions options;
    options.clearTargets = true;
    ImportRunner runner({memberJob(st, a, SourceKind::Csv, QStringLiteral("members.csv"), {map(QStringLiteral("姓名"), QStringLiteral("Name"))}),
                         memberJob(st, b, SourceKind::Csv, QStringLiteral("members.csv"),
                                   {map(QStringLiteral("名字"), QStringLiteral("Name")), map(QStringLiteral("手机"), QStringLiteral("Mobile"))})},
                        options);
    const ImportResult r = runner.run();
    ASSERT_EQ(r.outcome, ImportResult::Done) << s(r.error);
    const ResultSet rs = st.select(QStringLiteral("SELECT ID, Name, Mobile FROM U_Member ORDER BY ID"));
    ASSERT_EQ(rs.rowCount(), 3) << "the second file must not clear the first file's rows";
    EXPECT_EQ(rs.integer(0, QStringLiteral("ID")), 121);
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Name"))), "甲");
    EXPECT_EQ(s(rs.text(2, QStringLiteral("Name"))), "丙");
    EXPECT_EQ(s(rs.text(2, QStringLiteral("Mobile"))), "13900000000");
}

TEST(ImportRunnerTest, RelatedTypeAndPersonGoIntoEveryRow)
{
    Studio st;
    st.exec(QStringLiteral("INSERT INTO U_VIPType (ID, Name) VALUES (30, '金卡')"));
    const QString path = st.csv(QStringLiteral("members.csv"), QStringLiteral("姓名\n甲\n乙\n"));
    ImportFileJob job = memberJob(st, path, SourceKind::Csv, QStringLiteral("members.csv"), {map(QStringLiteral("姓名"), QStringLiteral("Name"))});
    // A related choice is a caption and an ID given as text. Both are stored in each row, the ID
    // as an integer: 30 in VIPTypeID and the caption beside it in VIPType.
    job.mapping.type = {QStringLiteral("金卡"), QStringLiteral("30")};
    job.mapping.person = {QStringLiteral("张店长"), QStringLiteral("2")};
    ASSERT_EQ(ImportRunner({job}, {}).run().outcome, ImportResult::Done);
    const ResultSet rs = st.select(QStringLiteral("SELECT VIPType, VIPTypeID, Personnel, PersonnelID, Operator, OperatorID FROM U_Member"));
    ASSERT_EQ(rs.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(s(rs.text(row, QStringLiteral("VIPType"))), "金卡");
        EXPECT_EQ(rs.integer(row, QStringLiteral("VIPTypeID")), 30);
        EXPECT_EQ(s(rs.text(row, QStringLiteral("Operator"))), "张店长");
        EXPECT_EQ(rs.integer(row, QStringLiteral("OperatorID")), 2);
    }
    // With the empty choice nothing is set.
    Studio other;
    // A second database is used because the first already has rows with a type. The CSV file stays
    // in the first Studio's folder, which exists as long as st is in scope.
    ImportFileJob plain = memberJob(other, path, SourceKind::Csv, QStringLiteral("members.csv"), {map(QStringLiteral("姓名"), QStringLiteral("Name"))});
    ASSERT_EQ(ImportRunner({plain}, {}).run().outcome, ImportResult::Done);
    EXPECT_TRUE(other.select(QStringLiteral("SELECT VIPTypeID FROM U_Member")).value(0, 0).isNull());
}

TEST(ImportRunnerTest, ProductsFromAnAccessFile)
{
    Studio st;
    st.exec(QStringLiteral("INSERT INTO U_ProductType (ID, Name) VALUES (50, '相框')"));
    const QString path = st.dir.filePath(QStringLiteral("products.mdb"));
    // The bar code is a Double column: its 13 digits are below 2^53, about 9.0e15, so the double
    // holds them exactly. The price is given as text, which packRow turns into 2685000 units of
    // 1/10000.
    ASSERT_TRUE(test::writeMdb(path, {{QStringLiteral("商品"),
                                       {{QStringLiteral("名称"), test::MdbColumnType::Text},
                                        {QStringLiteral("售价"), test::MdbColumnType::Money},
                                        {QStringLiteral("条码"), test::MdbColumnType::Double}},
                                       {{QStringLiteral("十寸水晶相框"), QStringLiteral("268.5"), 6901234567892.0}}}}));
    ImportFileJob job;
    job.sourcePath = path;
    job.kind = SourceKind::Access;
    job.sourceTable = QStringLiteral("商品");
    job.targetFile = st.file;
    job.targetTable = QStringLiteral("U_Product");
    job.mapping.entries = {map(QStringLiteral("名称"), QStringLiteral("Name")), map(QStringLiteral("售价"), QStringLiteral("Price")),
                           map(QStringLiteral("条码"), QStringLiteral("BarCode"))};
    job.mapping.type = {QStringLiteral("相框"), QStringLiteral("50")};
    const ImportResult r = ImportRunner({job}, {}).run();
    ASSERT_EQ(r.outcome, ImportResult::Done) << s(r.error);
    const ResultSet rs = st.select(QStringLiteral("SELECT Name, PYCode, Price, BarCode, Type, TypeID FROM U_Product"));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Name"))), "十寸水晶相框");
    EXPECT_EQ(s(rs.text(0, QStringLiteral("PYCode"))), "SCSJXK");
    EXPECT_EQ(rs.value(0, QStringLiteral("Price")).toDouble(), 268.5);
    EXPECT_EQ(s(rs.text(0, QStringLiteral("BarCode"))), "6901234567892");
    EXPECT_EQ(rs.integer(0, QStringLiteral("TypeID")), 50);
}

// Each case breaks one thing and keeps the rest valid, so a failure can be put down to that one
// thing.
TEST(ImportRunnerTest, TargetsAndFieldsAreChecked)
{
    Studio st;
    const QString path = st.csv(QStringLiteral("members.csv"), QStringLiteral("姓名\n甲\n"));
    struct Case {
        const char *name;
        QString targetFile;
        QString table;
        QString field;
    } cases[] = {
        {"mistyped database path", st.dir.filePath(QStringLiteral("Database/Tykeshoot.db")), QStringLiteral("U_Member"), QStringLiteral("Name")},
        {"a table that is not imported into", st.file, QStringLiteral("U_Personnel"), QStringLiteral("Name")},
        {"a field the table does not have", st.file, QStringLiteral("U_Member"), QStringLiteral("NoSuchField")},
        {"the ID is never taken from a source", st.file, QStringLiteral("U_Member"), QStringLiteral("ID")},
    };
    for (const Case &c : cases) {
        ImportFileJob job = memberJob(st, path, SourceKind::Csv, QStringLiteral("members.csv"), {map(QStringLiteral("姓名"), c.field)});
        job.targetFile = c.targetFile;
        job.targetTable = c.table;
        const ImportResult r = ImportRunner({job}, {}).run();
        EXPECT_EQ(r.outcome, ImportResult::Failed) << c.name;
        EXPECT_FALSE(r.error.isEmpty()) << c.name;
    }
    // SQLite creates a missing file by default when it opens one, so a typing error could
    // otherwise leave a new empty database behind.
    EXPECT_FALSE(QFile::exists(st.dir.filePath(QStringLiteral("Database/Tykeshoot.db")))) << "a mistyped path is never created";
    EXPECT_EQ(st.count(QStringLiteral("U_Member")), 0);
    QString error;
    EXPECT_FALSE(TargetDatabase::open(path, &error)) << "a text file is no studio database";
    EXPECT_FALSE(error.isEmpty());
}

// The lock keeps a restore and an import from using the database at the same time. DatabaseRestore
// plays the other side: a temporary one tries to lock and gives the lock up at the end of the
// statement, so it can serve as a probe. The connection in st stays open throughout and does not
// count as a holder of the lock.
TEST(ImportRunnerTest, TheDatabaseLockIsHeldWhileTheFileIsOpenAndRespectedWhenAnotherHoldsIt)
{
    Studio st;
    const QString path = st.csv(QStringLiteral("members.csv"), QStringLiteral("姓名\n甲\n"));
    const ImportFileJob job = memberJob(st, path, SourceKind::Csv, QStringLiteral("members.csv"), {map(QStringLiteral("姓名"), QStringLiteral("Name"))});

    // A restore holding the lock: the wizard neither opens the file nor imports into it.
    {
        // restore keeps the lock until this block ends, so both attempts below must be turned
        // away.
        DatabaseRestore restore(st.file);
        ASSERT_TRUE(restore.lock());
        QString error;
        EXPECT_FALSE(TargetDatabase::open(st.file, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("独占使用"))) << s(error);
        const ImportResult r = ImportRunner({job}, {}).run();
        EXPECT_EQ(r.outcome, ImportResult::Failed);
        EXPECT_TRUE(r.error.contains(QStringLiteral("独占使用"))) << s(r.error);
        EXPECT_EQ(st.count(QStringLiteral("U_Member")), 0);
    }

    // The wizard holding the file: no restore until it lets go.
    {
        QString error;
        auto db = TargetDatabase::open(st.file, &error);
        ASSERT_TRUE(db) << s(error);
        EXPECT_FALSE(DatabaseRestore(st.file).lock()) << "the wizard has the file open";
        ImportFileJob shared = job;
        // Sharing the lock lets the run write while db still has the file open. It is set on a
        // copy, because job must stay without a lock for the last run.
        shared.targetLock = db->lock();
        const ImportResult r = ImportRunner({shared}, {}).run();
        EXPECT_EQ(r.outcome, ImportResult::Done) << "a run shares the wizard's lock: " << s(r.error);
        EXPECT_FALSE(DatabaseRestore(st.file).lock()) << "still open in the wizard after the run";
    }
    EXPECT_TRUE(DatabaseRestore(st.file).lock()) << "closed: the lock is free again";

    // A run on its own holds the lock from before the first row until it has saved.
    bool probed = false;
    // The log callback is called while the import is in progress, which makes it the place to
    // probe the lock. probed shows that it was called at all; without that check the test would
    // pass with no probe made.
    const ImportResult r = ImportRunner({job}, {}).run(nullptr, {}, [&](const QString &) {
        EXPECT_FALSE(DatabaseRestore(st.file).lock()) << "a restore during the run";
        probed = true;
    });
    EXPECT_EQ(r.outcome, ImportResult::Done) << s(r.error);
    EXPECT_TRUE(probed);
    EXPECT_TRUE(DatabaseRestore(st.file).lock());
    // Two rows: one from the run with the shared lock and one from the last run. The run that was
    // turned away added none.
    EXPECT_EQ(st.count(QStringLiteral("U_Member")), 2);
}

TEST(ImportRunnerTest, FilesWithoutMappingAreSkipped)
{
    Studio st;
    const QString path = st.csv(QStringLiteral("members.csv"), QStringLiteral("姓名\n甲\n"));
    QStringList log;
    // The source column is named but both target strings are empty, which is what an unmapped file
    // looks like.
    ImportFileJob job = memberJob(st, path, SourceKind::Csv, QStringLiteral("members.csv"), {{QStringLiteral("姓名"), {}, {}, false}});
    const ImportResult r = ImportRunner({job}, {}).run(nullptr, {}, [&](const QString &l) { log << l; });
    // Nothing to import is not an error, so the outcome is Done, with no rows and no log lines.
    EXPECT_EQ(r.outcome, ImportResult::Done);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(st.count(QStringLiteral("U_Member")), 0);
}
