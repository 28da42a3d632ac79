// Each source format reads a fixture made here exactly: numbers, dates, Chinese
// text, empty cells, blank and "#" headers.
#include "importer/FixtureWriters.h"
#include "importer/CsvReader.h"
#include "importer/SourceReader.h"
#include "importer/XlsxReader.h"
#include "importer/ExcelDate.h"
#include "foundation/StoredTextCipher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

using namespace tyke;
using namespace tyke::importer;

namespace {

// Converts to UTF-8, the encoding of the literals in the expectations, so that gtest compares
// plain std::string values and prints a mismatch as readable text.
std::string s(const QString &q) { return q.toStdString(); }

// What every format's fixture holds: the header, then three members.
const QStringList kHeader{QStringLiteral("姓名"), QStringLiteral("手机"), QStringLiteral("生日"), QStringLiteral("储值"),
                          QString(), QStringLiteral("备注#1")};

// Opens the table and walks it to the end, checking the three records by position. An ASSERT_ that
// fails in here returns from this helper only, so the calling test goes on with its next
// statement.
void expectMembers(SourceReader &r, const QString &table, bool datesAreTyped = true)
{
    // Opening the table already consumes the header row: the fields are known before the first
    // next(), and that call delivers a member and not the header.
    ASSERT_TRUE(r.openTable(table)) << s(r.errorText());
    // A column without a header is named by its one-based position, so the blank fifth header
    // becomes F5. The "#" in the last header has to come through unchanged.
    EXPECT_EQ(r.fields(), (QStringList{QStringLiteral("姓名"), QStringLiteral("手机"), QStringLiteral("生日"),
                                       QStringLiteral("储值"), QStringLiteral("F5"), QStringLiteral("备注#1")}));
    SourceRow row;
    ASSERT_TRUE(r.next(row)) << s(r.errorText());
    // Checked with ASSERT because the lines below index up to row[5]. A row shorter than the field
    // list would otherwise be read past its end.
    ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(s(row[0].text), "王小明");
    ASSERT_EQ(row[1].kind, SourceValue::Number);
    // An eleven-digit number is far below 2^53, so a double holds it exactly and plain equality is
    // right here. The fractions below use EXPECT_DOUBLE_EQ instead.
    EXPECT_EQ(row[1].number, 13812345678.0);
    if (datesAreTyped) {
        // A date cell has to arrive as a DateTime and not as its serial number. A date without a
        // time of day means midnight.
        ASSERT_EQ(row[2].kind, SourceValue::DateTime);
        EXPECT_EQ(row[2].dateTime, QDateTime(QDate(2019, 3, 5), QTime(0, 0)));
    }
    EXPECT_EQ(row[3].kind, SourceValue::Number);
    EXPECT_DOUBLE_EQ(row[3].number, 1234.5678);
    // The untitled column keeps its place even when its cell is empty. If it were dropped, the
    // remark would slide from index 5 to 4.
    EXPECT_EQ(row[4].kind, SourceValue::Empty);
    EXPECT_EQ(s(row[5].text), "喜欢#拍照");

    // The fixtures have a blank row before this member, so this one call has to step over it and
    // deliver 李四 directly.
    ASSERT_TRUE(r.next(row));
    EXPECT_EQ(s(row[0].text), "李四");
    EXPECT_EQ(row[1].kind, SourceValue::Empty) << "an empty cell stays empty";
    EXPECT_EQ(row[2].kind, SourceValue::Empty);
    // A value below the blank header is still delivered, at the index of field F5.
    EXPECT_EQ(s(row[4].text), "无标题列");

    ASSERT_TRUE(r.next(row));
    EXPECT_EQ(s(row[0].text), "赵六");
    EXPECT_DOUBLE_EQ(row[3].number, 0.1);
    EXPECT_FALSE(r.next(row)) << "no fourth member";
    // next() returns false both at the end and on an error, and failed() is what tells the two
    // apart.
    EXPECT_FALSE(r.failed()) << s(r.errorText());
}

// Writes the member sheet as the second of two sheets. Its content must match what expectMembers
// checks, and the damaged-sheet test relies on its sheet number and row numbers.
bool writeXlsx(const QString &path, bool inlineStrings)
{
    lxw_workbook_options options{};
    // In constant_memory mode libxlsxwriter writes strings inside the sheet instead of into the
    // shared string table. It also flushes a row once a later one is begun, so the cells below
    // must be written in row order.
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    // A sheet ahead of the members makes sure that the reader finds the table by its name and does
    // not simply take the first one.
    lxw_worksheet *other = workbook_add_worksheet(wb, "说明");
    worksheet_write_string(other, 0, 0, "这一页不是名单", nullptr);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "会员");
    lxw_format *date = workbook_add_format(wb);
    // Excel stores a date as a number, and only the cell's format marks it as a date. The quoted
    // Chinese characters are literal text inside that format.
    format_set_num_format(date, "yyyy\"年\"m\"月\"d\"日\"");
    for (int c = 0; c < kHeader.size(); ++c)
        if (!kHeader[c].isEmpty())
            worksheet_write_string(ws, 0, lxw_col_t(c), kHeader[c].toUtf8().constData(), nullptr);
    lxw_datetime birthday{2019, 3, 5, 0, 0, 0};
    worksheet_write_string(ws, 1, 0, "王小明", nullptr);
    worksheet_write_number(ws, 1, 1, 13812345678.0, nullptr);
    worksheet_write_datetime(ws, 1, 2, &birthday, date);
    worksheet_write_number(ws, 1, 3, 1234.5678, nullptr);
    worksheet_write_string(ws, 1, 5, "喜欢#拍照", nullptr);
    // an empty row between members is skipped
    worksheet_write_string(ws, 3, 0, "李四", nullptr);
    // Rows and columns count from zero here: row 3, column 4 is cell E4 of the sheet. Row 2 is
    // never written, which makes the blank row.
    worksheet_write_string(ws, 3, 4, "无标题列", nullptr);
    worksheet_write_string(ws, 4, 0, "赵六", nullptr);
    worksheet_write_number(ws, 4, 3, 0.1, nullptr);
    // Closing is what finishes the file and frees the workbook, so wb and ws must not be used
    // after this call.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Rewrites one entry of a zip file (the 1904 date system, a damaged sheet).
bool replaceEntry(const QString &path, const char *name, const QByteArray &content)
{
    int err = 0;
    // Without ZIP_CREATE the archive has to exist already; otherwise libzip returns null and the
    // function reports false.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), 0, &err);
    if (!z)
        return false;
    static QByteArray keep;
    // With a last argument of 0, zip_source_buffer neither copies nor frees the bytes. They are
    // read only when zip_close writes the archive, so the buffer has to stay alive and unchanged
    // until then.
    keep = content;
    zip_source_t *src = zip_source_buffer(z, keep.constData(), zip_uint64_t(keep.size()), 0);
    // The overwrite flag replaces an entry of the same name instead of failing on the duplicate.
    // The result is the entry's index, or a negative number on failure.
    const bool ok = zip_file_add(z, name, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) >= 0;
    // zip_close stands first in the condition so that it runs whether or not the entry could be
    // added.
    return zip_close(z) == 0 && ok;
}

// Returns the unpacked bytes of one entry. The archive and the entry have to exist, as they do for
// a workbook that writeXlsx has just made.
QByteArray readEntry(const QString &path, const char *name)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    zip_stat_t st;
    zip_stat(z, name, 0, &st);
    // st.size is the uncompressed size, so the buffer takes the entire entry in a single read.
    QByteArray out(qsizetype(st.size), '\0');
    zip_file_t *f = zip_fopen(z, name, 0);
    zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    // Discarding closes the archive without writing anything back, which is enough after reading.
    zip_discard(z);
    return out;
}

// The same content as writeXlsx, as variants for the xls writer. An invalid QVariant is an empty
// cell, the empty row is the blank line between members, and a short row leaves its last columns
// empty.
std::vector<test::FixtureRow> memberRows()
{
    const QVariant none;
    return {
        {kHeader[0], kHeader[1], kHeader[2], kHeader[3], none, kHeader[5]},
        {QStringLiteral("王小明"), 13812345678.0, QDateTime(QDate(2019, 3, 5), QTime(0, 0)), 1234.5678, none, QStringLiteral("喜欢#拍照")},
        {},
        {QStringLiteral("李四"), none, none, none, QStringLiteral("无标题列")},
        {QStringLiteral("赵六"), none, none, 0.1},
    };
}

} // namespace

TEST(XlsxReaderTest, SharedAndInlineStringsDatesNumbersAndEmptyCells)
{
    // The same content is read with both ways of storing strings, and the result must not depend
    // on which one the workbook uses.
    for (bool inlineStrings : {false, true}) {
        SCOPED_TRACE(inlineStrings ? "inline strings" : "shared strings");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("会员.xlsx"));
        ASSERT_TRUE(writeXlsx(file, inlineStrings));
        QString error;
        auto r = openSource(SourceKind::Excel2007, file, &error);
        ASSERT_TRUE(r) << s(error);
        EXPECT_EQ(r->tables(), (QStringList{QStringLiteral("说明"), QStringLiteral("会员")}));
        expectMembers(*r, QStringLiteral("会员"));
        // Progress reaches exactly 1.0 once expectMembers has read the table to its end.
        EXPECT_DOUBLE_EQ(r->progress(), 1.0);
    }
}

TEST(XlsxReaderTest, Workbook1904DatesShiftByTheSystem)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("1904.xlsx"));
    ASSERT_TRUE(writeXlsx(file, false));
    // The same serial in a 1904 workbook is a date 1462 days later.
    QByteArray wb = readEntry(file, "xl/workbook.xml");
    // replace() silently does nothing when the text is not found, so this makes sure that the 1904
    // flag really gets into the workbook.
    ASSERT_TRUE(wb.contains("<workbookPr"));
    wb.replace("<workbookPr", "<workbookPr date1904=\"1\"");
    ASSERT_TRUE(replaceEntry(file, "xl/workbook.xml", wb));
    QString error;
    auto r = openSource(SourceKind::Excel2007, file, &error);
    ASSERT_TRUE(r) << s(error);
    ASSERT_TRUE(r->openTable(QStringLiteral("会员")));
    EXPECT_TRUE(r->uses1904Dates());
    SourceRow row;
    ASSERT_TRUE(r->next(row));
    // The sheet still holds the serial 43529, written for the 1900 system. Counted from 1904 it is
    // 6 March 2023, which is 1462 days after 5 March 2019.
    EXPECT_EQ(row[2].dateTime.date(), QDate(2019, 3, 5).addDays(1462));
}

TEST(XlsxReaderTest, DamagedSheetIsAnErrorNotAnEnd)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("damaged.xlsx"));
    ASSERT_TRUE(writeXlsx(file, false));
    // The member sheet was added second, so its XML is sheet2.xml.
    QByteArray sheet = readEntry(file, "xl/worksheets/sheet2.xml");
    const qsizetype cut = sheet.indexOf("<row r=\"5\"");
    ASSERT_GT(cut, 0);
    // Row 5 belongs to 赵六. Cutting 20 bytes after its beginning leaves the header and two members
    // whole and breaks the XML at the third.
    ASSERT_TRUE(replaceEntry(file, "xl/worksheets/sheet2.xml", sheet.left(cut + 20)));
    QString error;
    auto r = openSource(SourceKind::Excel2007, file, &error);
    ASSERT_TRUE(r) << s(error);
    ASSERT_TRUE(r->openTable(QStringLiteral("会员")));
    SourceRow row;
    int rows = 0;
    while (r->next(row))
        ++rows;
    // The two members before the cut are still delivered; the header and the blank row do not
    // count.
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(r->failed()) << "a cut-off sheet must not look like its end";
}

TEST(XlsxReaderTest, DateFormatsAreToldFromNumberFormats)
{
    // The traps are number formats holding date letters: "days" in quotes and [Red] in brackets
    // have to be ignored. [h]:mm is the opposite case, since its brackets hold an hour count and
    // it is still a time.
    struct Case {
        int id;
        const char *code;
        bool date;
    } cases[] = {
        {14, "", true},   {22, "", true},   {57, "", true},  {0, "", false},  {2, "", false},  {49, "", false},
        {164, "yyyy-mm-dd", true},  {165, "yyyy\"年\"m\"月\"d\"日\"", true},  {166, "0.00", false},
        {167, "\"days\"0", false}, {168, "[Red]0.00", false}, {169, "[h]:mm", true}, {170, "0.00E+00", false},
        {171, "[$-804]aaaa", false}, {172, "General", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XlsxReader::isDateFormat(c.id, QString::fromUtf8(c.code)), c.date) << c.id << " " << c.code;
}

TEST(XlsReaderTest, WorkbookWrittenHereReadsBack)
{
    // The writer is told the date system, so the same dates must come back in both rounds. This
    // differs from the xlsx test above, where the flag is changed after the serials were written.
    for (bool system1904 : {false, true}) {
        SCOPED_TRACE(system1904 ? "1904" : "1900");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("会员.xls"));
        ASSERT_TRUE(test::writeXls(file, {{QStringLiteral("说明"), {{QStringLiteral("不是名单")}}},
                                          {QStringLiteral("会员"), memberRows()}},
                                   system1904));
        QString error;
        auto r = openSource(SourceKind::Excel, file, &error);
        ASSERT_TRUE(r) << s(error);
        EXPECT_EQ(r->tables(), (QStringList{QStringLiteral("说明"), QStringLiteral("会员")}));
        expectMembers(*r, QStringLiteral("会员"));
    }
}

TEST(MdbReaderTest, AccessFilesWrittenHereReadBackAndExport)
{
    // Both Access file formats get the same tables and the same expectations.
    for (bool ace : {false, true}) {
        SCOPED_TRACE(ace ? "accdb" : "mdb");
        QTemporaryDir dir;
        const QString file = dir.filePath(ace ? QStringLiteral("商品.accdb") : QStringLiteral("商品.mdb"));
        const QVariant none;
        // Money values are handed to the writer as decimal text, so 1999.9999 reaches it with its
        // four decimals and without passing through a double.
        test::MdbTable products{QStringLiteral("商品"),
                                {{QStringLiteral("编号"), test::MdbColumnType::LongInt},
                                 {QStringLiteral("名称"), test::MdbColumnType::Text},
                                 {QStringLiteral("售价"), test::MdbColumnType::Money},
                                 {QStringLiteral("条码"), test::MdbColumnType::Double},
                                 {QStringLiteral("上架"), test::MdbColumnType::DateTime}},
                                {{qint64(7), QStringLiteral("十寸水晶相框"), QStringLiteral("268.5"), 6901234567892.0,
                                  QDateTime(QDate(2020, 1, 2), QTime(9, 30))},
                                 {qint64(8), QStringLiteral("宝宝写真套系"), QStringLiteral("1999.9999"), none, none}}};
        test::MdbTable empty{QStringLiteral("空表"), {{QStringLiteral("A"), test::MdbColumnType::Text}}, {}};
        ASSERT_TRUE(test::writeMdb(file, {products, empty}, ace));

        QString error;
        auto r = openSource(ace ? SourceKind::Access2007 : SourceKind::Access, file, &error);
        ASSERT_TRUE(r) << s(error);
        EXPECT_EQ(r->tables(), (QStringList{QStringLiteral("商品"), QStringLiteral("空表")}));
        ASSERT_TRUE(r->openTable(QStringLiteral("商品"))) << s(r->errorText());
        EXPECT_EQ(r->fields(), (QStringList{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("售价"),
                                            QStringLiteral("条码"), QStringLiteral("上架")}));
        SourceRow row;
        ASSERT_TRUE(r->next(row));
        // Record 7 fills all five columns; the second record leaves the bar code and the date
        // empty.
        EXPECT_EQ(row[0].number, 7);
        EXPECT_EQ(s(row[1].text), "十寸水晶相框");
        EXPECT_EQ(row[2].kind, SourceValue::Number);
        EXPECT_DOUBLE_EQ(row[2].number, 268.5);
        EXPECT_EQ(row[3].number, 6901234567892.0);
        EXPECT_EQ(row[4].dateTime, QDateTime(QDate(2020, 1, 2), QTime(9, 30)));
        ASSERT_TRUE(r->next(row));
        EXPECT_EQ(s(row[1].text), "宝宝写真套系");
        // The text of a money value is checked besides its number because it has to show all four
        // decimals, with no rounding to 2000.
        EXPECT_TRUE(row[2].text.startsWith(QStringLiteral("1999.9999"))) << s(row[2].text);
        EXPECT_EQ(row[3].kind, SourceValue::Empty);
        EXPECT_EQ(row[4].kind, SourceValue::Empty);
        EXPECT_FALSE(r->next(row));
        // One reader can open another table after the first is read to its end. An empty table
        // gives no row, and that is not a failure.
        ASSERT_TRUE(r->openTable(QStringLiteral("空表")));
        EXPECT_FALSE(r->next(row));
        EXPECT_FALSE(r->failed());

        // mdbtools' own exporter reads the same file.
        const QString exporter = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
        // The exporter is required: without it the test fails rather than skipping this part.
        ASSERT_FALSE(exporter.isEmpty()) << "mdb-export (package mdbtools) is missing";
        QProcess p;
        // The -T option fixes the date format, so the text searched for below does not depend on
        // the tool's default.
        p.start(exporter, {QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M:%S"), file, QStringLiteral("商品")});
        ASSERT_TRUE(p.waitForFinished(10000));
        const QString csv = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(csv.contains(QStringLiteral("7,\"十寸水晶相框\""))) << s(csv);
        EXPECT_TRUE(csv.contains(QStringLiteral("2020-01-02 09:30:00"))) << s(csv);
    }
}

TEST(CsvReaderTest, Utf8AndGbkAreDetected)
{
    // Covers an untitled column, a quoted field, a blank line and empty fields at the end of a
    // line, with CRLF line ends.
    const QString text = QStringLiteral("姓名,手机,生日,储值,,备注#1\r\n王小明,13812345678,2019-03-05,1234.5678,,\"喜欢#拍照\"\r\n"
                                        "\r\n李四,,,,无标题列,\r\n赵六,,,0.1,,\r\n");
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *encoding;
    } cases[] = {
        {"UTF-8", text.toUtf8(), "UTF-8"},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), "UTF-8"},
        {"GBK", toGbk(text), "GBK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString encoding;
        // The decoded text must equal the original for all three byte forms, which also proves
        // that the byte order mark is removed.
        EXPECT_EQ(CsvReader::decode(c.bytes, &encoding), text);
        EXPECT_EQ(s(encoding), c.encoding);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("members.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing flushes the bytes to disk before the reader opens the file by its name.
        f.close();
        QString error;
        auto r = openSource(SourceKind::Csv, f.fileName(), &error);
        ASSERT_TRUE(r) << s(error);
        // A CSV file has a single table, which goes by the file's own name.
        ASSERT_TRUE(r->openTable(QStringLiteral("members.csv")));
        // Of the five lines, the header and the blank one are left out, which leaves three.
        EXPECT_EQ(r->rowCountHint(), 3) << "neither the header nor the empty line is a record";
        SourceRow row;
        ASSERT_TRUE(r->next(row));
        // Here the phone number is checked as text: it must keep its digits as written, without an
        // exponent or decimals.
        EXPECT_EQ(s(row[1].text), "13812345678");
        EXPECT_EQ(s(row[5].text), "喜欢#拍照");
        ASSERT_TRUE(r->next(row));
        EXPECT_EQ(s(row[4].text), "无标题列");
        ASSERT_TRUE(r->next(row));
        EXPECT_FALSE(r->next(row));
    }
}

TEST(ExcelDateTest, SerialsInBothSystems)
{
    EXPECT_EQ(dateFromSerial(1, false), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    // January's 31 days and February's 28 make serial 59. Serial 60 is a day that the 1900 system
    // counts but the calendar lacks, so from 61 on serials run one ahead of the real day count.
    EXPECT_EQ(dateFromSerial(59, false), QDateTime(QDate(1900, 2, 28), QTime(0, 0)));
    EXPECT_FALSE(dateFromSerial(60, false).isValid()) << "29 February 1900 never was";
    EXPECT_EQ(dateFromSerial(61, false), QDateTime(QDate(1900, 3, 1), QTime(0, 0)));
    // The fraction is the part of the day that has passed, so .5 is noon.
    EXPECT_EQ(dateFromSerial(43529.5, false), QDateTime(QDate(2019, 3, 5), QTime(12, 0)));
    EXPECT_EQ(dateFromSerial(0, true), QDateTime(QDate(1904, 1, 1), QTime(0, 0)));
    // The 1904 system begins at 0 and its serials are 1462 smaller for the same day: 42067 + 1462
    // = 43529, the date tested above.
    EXPECT_EQ(dateFromSerial(42067, true), QDateTime(QDate(2019, 3, 5), QTime(0, 0)));
    EXPECT_FALSE(dateFromSerial(-1, false).isValid());
}
