/*
 * Follows a report from its HTML template to the finished sheet. A template is filled with the
 * fields and tables of a ReportData, a ReportDocument lays the result out on the paper the
 * template asks for, and a ReportPrinter prints, previews or saves it. The template tests compare
 * the filled HTML, while the document and printer tests write real PDF files and read their text
 * and page size back with the pdftotext and pdfinfo programs. The folder settings and the message
 * interceptor are shared by the whole process, so tests that replace them put them back.
 */
#include "foundation/AppFolders.h"
#include "foundation/MessageBoxes.h"
#include "framework/ReportDocument.h"
#include "framework/ReportPrinter.h"
#include "framework/ReportTemplate.h"
#include "framework/StudioLines.h"
#include "FrameworkStudio.h"

#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

// Waits at most 20 seconds. A program that cannot be started gives an empty text, so the callers'
// searches for expected words fail.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Some CJK fonts map a few characters to their radical code points (小 as ⼩)
// in the PDF's text layer; compatibility normalisation reads them back as typed.
QString pdfText(const QString &pdf)
{
    // The final "-" sends the text to standard output, where run can collect it, and -layout keeps
    // table cells in their printed places.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
        .normalized(QString::NormalizationForm_KC);
}

// "Page size:      226.77 x 411.02 pts" → the two numbers, in mm.
QSizeF pdfPageSizeMm(const QString &pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    // The empty result is an invalid size with a width of -1, so a size check fails clearly.
    if (!m.hasMatch())
        return {};
    // A point is 1/72 inch and an inch is 25.4 mm: 226.77 points give 80 mm, and 411.02 give about
    // 145 mm.
    return {m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72};
}

// Each cell follows from the row number, so a test can look for one certain row: row 3 reads 相框3号,
// 3.00 and 30.00. The flag on the last two columns aligns them to the right.
ReportTable lines(int count)
{
    ReportTable t;
    t.addColumn(QStringLiteral("商品名称"));
    t.addColumn(QStringLiteral("数量"), true);
    t.addColumn(QStringLiteral("积分小计"), true);
    for (int i = 1; i <= count; ++i)
        t.addRow({QStringLiteral("相框%1号").arg(i), QStringLiteral("%1.00").arg(i), QStringLiteral("%1.00").arg(i * 10)});
    return t;
}

// The paragraph with Code is a section and disappears when that field has no value. The table
// takes its header and its rows from the same named table.
const char *kSheet = R"(<html><head><meta name="page" content="A4"></head><body>
<h1>{{Company}}</h1><p>{{Member}}</p>{{#Code}}<p>单号 {{Code}}</p>{{/Code}}
<table border="1" width="100%">{{columns:Lines}}{{rows:Lines}}</table></body></html>)";

} // namespace

TEST(ReportTemplate, FillsPlacesAndEscapesEveryValue)
{
    struct Case {
        const char *name;
        QString html;
        QString field; // the value of "F"
        QString expected;
    };
    // Values are escaped first and their line breaks turned into tags afterwards, or the tags
    // would be escaped too. A Windows line end counts as one break. Filling goes over the template
    // once, so a value that looks like a place is printed as typed.
    const QList<Case> cases = {
        {"plain", QStringLiteral("<p>{{F}}</p>"), QStringLiteral("王小明"), QStringLiteral("<p>王小明</p>")},
        {"markup is text", QStringLiteral("{{F}}"), QStringLiteral("<b>a&b</b> \"x\""),
         QStringLiteral("&lt;b&gt;a&amp;b&lt;/b&gt; &quot;x&quot;")},
        {"line breaks kept", QStringLiteral("{{F}}"), QStringLiteral("一\r\n二\n三"), QStringLiteral("一<br/>二<br/>三")},
        {"a value is not a template", QStringLiteral("{{F}}{{G}}"), QStringLiteral("{{G}}"), QStringLiteral("{{G}}")},
        {"unknown place is empty", QStringLiteral("[{{Nothing}}]"), QString(), QStringLiteral("[]")},
        {"section kept", QStringLiteral("{{#F}}<i>{{F}}</i>{{/F}}"), QStringLiteral("1"), QStringLiteral("<i>1</i>")},
        {"section dropped", QStringLiteral("a{{#F}}<i>{{F}}</i>{{/F}}b"), QString(), QStringLiteral("ab")},
        {"section over lines", QStringLiteral("{{#F}}\n<p>x</p>\n{{/F}}"), QString(), QString()},
    };
    for (const Case &c : cases) {
        // New data for each case, so that no field carries over from the one before.
        ReportData d;
        d.setField(QStringLiteral("F"), c.field);
        EXPECT_EQ(ReportTemplate::fromHtml(c.html).fill(d), c.expected) << c.name;
    }
}

TEST(ReportTemplate, TablesGiveCaptionedHeaderAndRows)
{
    ReportData d;
    ReportTable t;
    // Captions can hold markup characters as well and are escaped in the same way as cells.
    t.addColumn(QStringLiteral("名称<1>"));
    t.addColumn(QStringLiteral("数量"), true);
    t.addRow({QStringLiteral("A&B"), QStringLiteral("2")});
    t.addRow({QStringLiteral("C")}); // a short row prints empty cells
    d.setTable(QStringLiteral("Lines"), t);
    // The third place names a table that was never set and must leave nothing, as the empty end of
    // the expected text shows.
    const QString html = ReportTemplate::fromHtml(QStringLiteral("{{columns:Lines}}|{{rows:Lines}}|{{rows:Other}}")).fill(d);
    EXPECT_EQ(html, QStringLiteral("<thead><tr><th>名称&lt;1&gt;</th><th align=\"right\">数量</th></tr></thead>|"
                                   "<tr><td>A&amp;B</td><td align=\"right\">2</td></tr>"
                                   "<tr><td>C</td><td align=\"right\"></td></tr>|"));
    // A section named after a table shows while it has rows.
    EXPECT_EQ(ReportTemplate::fromHtml(QStringLiteral("{{#Lines}}有{{/Lines}}")).fill(d), QStringLiteral("有"));
    // A table without rows hides its section, just as an empty field does.
    d.setTable(QStringLiteral("Lines"), ReportTable());
    EXPECT_EQ(ReportTemplate::fromHtml(QStringLiteral("{{#Lines}}有{{/Lines}}")).fill(d), QString());
}

TEST(ReportTemplate, PaperAndMarginsFromTheTemplate)
{
    struct Case {
        const char *name;
        QString head;
        ReportPaper paper;
        QMarginsF margins; // left, top, right, bottom
    };
    // Without margins of its own, a template gets 12 mm on A4 and 3 mm on a ticket. Four numbers
    // are read as top, right, bottom, left, but QMarginsF starts with the left side, so "1 2 3 4"
    // becomes {4, 1, 2, 3}. Tag and attribute names may be in capitals.
    const QList<Case> cases = {
        {"nothing said", QString(), ReportPaper::A4, {12, 12, 12, 12}},
        {"ticket", QStringLiteral("<meta name=\"page\" content=\"ticket80\">"), ReportPaper::Ticket80, {3, 3, 3, 3}},
        {"one margin", QStringLiteral("<meta name=\"page\" content=\"A4\"><meta name=\"margins\" content=\"20\">"),
         ReportPaper::A4, {20, 20, 20, 20}},
        {"top right bottom left", QStringLiteral("<META NAME=\"margins\" CONTENT=\"1 2 3 4\"/>"), ReportPaper::A4, {4, 1, 2, 3}},
        {"nonsense margins ignored", QStringLiteral("<meta name=\"margins\" content=\"a b\">"), ReportPaper::A4,
         {12, 12, 12, 12}},
    };
    for (const Case &c : cases) {
        const ReportTemplate t = ReportTemplate::fromHtml(QStringLiteral("<html><head>") + c.head + QStringLiteral("</head></html>"));
        EXPECT_EQ(t.paper(), c.paper) << c.name;
        EXPECT_EQ(t.marginsMm(), c.margins) << c.name;
    }
}

TEST(ReportTemplate, StudioFileTakesThePlaceOfTheProgramsOwn)
{
    QTemporaryDir dir;
    // The folder settings are global, so the old path is kept and set again at the end for the
    // tests that follow.
    const QString savedPath = appFolders().AppPath;
    appFolders().AppPath = dir.path() + QLatin1Char('/');
    // The folder exists but is still empty, so the first load has to fall back on the built-in
    // template.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Reports")));

    const auto builtIn = ReportTemplate::load(QStringLiteral("exchange-ticket"));
    ASSERT_TRUE(builtIn.has_value());
    // A path that starts with a colon is a Qt resource, which means the template came from inside
    // the program.
    EXPECT_TRUE(builtIn->source().startsWith(QLatin1Char(':')));
    EXPECT_EQ(builtIn->paper(), ReportPaper::Ticket80);
    ASSERT_TRUE(ReportTemplate::load(QStringLiteral("exchange-standard")).has_value());

    QFile own(dir.filePath(QStringLiteral("Reports/exchange-ticket.html")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("<p>本店自制 {{Company}}</p>");
    own.close();
    // The same name now gives the studio's file, so load looks in the folder on each call and does
    // not keep the earlier result.
    const auto studio = ReportTemplate::load(QStringLiteral("exchange-ticket"));
    ASSERT_TRUE(studio.has_value());
    EXPECT_TRUE(studio->html().contains(QStringLiteral("本店自制")));

    // This name exists in neither place. The next one would lead to the file just written if it
    // were followed as a path, so it must be refused for its form.
    EXPECT_FALSE(ReportTemplate::load(QStringLiteral("no-such-sheet")).has_value());
    // A name is never a path.
    EXPECT_FALSE(ReportTemplate::load(QStringLiteral("../Reports/exchange-ticket")).has_value());
    appFolders().AppPath = savedPath;
}

TEST(ReportDocument, A4SheetReadsBackFromPdfOnEveryPage)
{
    QTemporaryDir dir;
    ReportData d;
    d.setField(QStringLiteral("Company"), QStringLiteral("小树苗儿童摄影积分兑换单"));
    // The angle brackets must come out as printed characters, which shows that escaping in the
    // template and reading by the layout cancel out.
    d.setField(QStringLiteral("Member"), QStringLiteral("会员姓名:<王>小明"));
    d.setTable(QStringLiteral("Lines"), lines(3));
    ReportDocument one(ReportTemplate::fromHtml(QString::fromUtf8(kSheet)), d);
    const QString pdf = dir.filePath(QStringLiteral("one.pdf"));
    ASSERT_TRUE(one.writePdf(pdf));
    const QString text = pdfText(pdf);
    for (const char *s : {"小树苗儿童摄影积分兑换单", "会员姓名:<王>小明", "商品名称", "积分小计", "相框2号", "30.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // Code was never set, so its whole paragraph has to be missing, label included.
    EXPECT_FALSE(text.contains(QStringLiteral("单号"))) << "an empty section printed";
    const QSizeF a4 = pdfPageSizeMm(pdf);
    EXPECT_NEAR(a4.width(), 210, 1);
    EXPECT_NEAR(a4.height(), 297, 1);

    // A long table goes on over pages, its header on each of them.
    d.setTable(QStringLiteral("Lines"), lines(120));
    ReportDocument many(ReportTemplate::fromHtml(QString::fromUtf8(kSheet)), d);
    const int pages = many.pageCount(300);
    // With a single page, the count of headers below would prove nothing about repeating them.
    ASSERT_GE(pages, 2);
    const QString long_ = dir.filePath(QStringLiteral("many.pdf"));
    ASSERT_TRUE(many.writePdf(long_));
    const QString all = pdfText(long_);
    // The caption stands only in the table header, so the number of times it is found equals the
    // number of headers printed.
    EXPECT_EQ(all.count(QStringLiteral("积分小计")), pages) << all.left(2000).toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("相框120号")));
}

TEST(ReportDocument, TicketIsEightyMillimetresWideAndAsLongAsItsLines)
{
    QTemporaryDir dir;
    const auto layout = ReportTemplate::load(QStringLiteral("exchange-ticket"));
    ASSERT_TRUE(layout.has_value());
    // Builds, checks and writes one ticket with the given number of lines. Both tickets differ
    // only in that number, so a difference in height comes from the lines.
    auto ticket = [&](int count, const QString &name) {
        ReportData d;
        d.setField(QStringLiteral("Company"), QStringLiteral("小树苗积分兑换小票"));
        d.setField(QStringLiteral("Name"), QStringLiteral("会员姓名:王小明"));
        d.setTable(QStringLiteral("Lines"), lines(count));
        ReportDocument doc(*layout, d);
        EXPECT_EQ(doc.pageCount(203), 1) << count; // a roll is never cut into pages
        const QString pdf = dir.filePath(name);
        EXPECT_TRUE(doc.writePdf(pdf));
        return pdf;
    };
    const QString shortPdf = ticket(2, QStringLiteral("short.pdf"));
    const QString longPdf = ticket(60, QStringLiteral("long.pdf"));
    const QSizeF s = pdfPageSizeMm(shortPdf);
    const QSizeF l = pdfPageSizeMm(longPdf);
    EXPECT_NEAR(s.width(), 80, 0.5);
    EXPECT_NEAR(l.width(), 80, 0.5);
    // The long ticket has 58 more lines, which must add more than 100 mm of paper.
    EXPECT_GT(l.height(), s.height() + 100) << s.height() << " " << l.height();
    // The first and the last line are both looked for, since a page of the right length could
    // still lack its end.
    const QString text = pdfText(longPdf);
    EXPECT_TRUE(text.contains(QStringLiteral("相框1号")));
    EXPECT_TRUE(text.contains(QStringLiteral("相框60号"))) << "the end of a long ticket was cut";
}

TEST(ReportPrinter, DirectPrintAndPreviewPaintTheSheet)
{
    QTemporaryDir dir;
    ReportData d;
    d.setField(QStringLiteral("Company"), QStringLiteral("直接打印的小票"));
    d.setTable(QStringLiteral("Lines"), lines(2));
    ReportDocument doc(*ReportTemplate::load(QStringLiteral("exchange-ticket")), d);

    ReportPrinter printer(nullptr);
    // With this name set, printDirect writes to a PDF file, so the test needs no printer and can
    // read the result back.
    printer.directPdfFile = dir.filePath(QStringLiteral("direct.pdf"));
    ASSERT_TRUE(printer.printDirect(doc, QStringLiteral("小票")));
    EXPECT_TRUE(pdfText(printer.directPdfFile).contains(QStringLiteral("直接打印的小票")));
    EXPECT_NEAR(pdfPageSizeMm(printer.directPdfFile).width(), 80, 0.5);

    bool shown = false;
    // Takes the place of running the dialog, which would otherwise wait for a user. It receives
    // the finished dialog and can check its title.
    printer.previewRun = [&](QPrintPreviewDialog &dlg) {
        shown = true;
        EXPECT_TRUE(dlg.windowTitle().contains(QStringLiteral("兑换小票")));
        return true;
    };
    EXPECT_TRUE(printer.preview(doc, QStringLiteral("兑换小票")));
    // The title check sits inside the callback and would be skipped unnoticed if the callback were
    // never called.
    EXPECT_TRUE(shown);

    // A file that cannot be written is said so.
    QStringList said;
    MessageInterceptor box;
    box.shown = [&](MessageKind, const QString &text) { said << text; };
    // The interceptor is a local object reached through a global pointer. It is taken out again
    // right after the call, before the object goes out of scope.
    setMessageInterceptor(&box);
    // The folders in this path do not exist, so the file cannot be created. The single message
    // must name it.
    EXPECT_FALSE(printer.savePdf(doc, dir.filePath(QStringLiteral("no/such/folder/x.pdf"))));
    setMessageInterceptor(nullptr);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.front().contains(QStringLiteral("x.pdf")));
}

TEST(StudioLines, CaptionedFromTheCatalogueAndEmptyWhenMissing)
{
    test::FrameworkStudio f;
    f.t.exec(QStringLiteral("DELETE FROM U_Company"));
    // A studio without a company row gets empty lines and not an error, so a report can still be
    // printed.
    EXPECT_TRUE(StudioLines::read(f.t.db(), &f.catalogue).name.isEmpty());
    f.t.exec(QStringLiteral("INSERT INTO U_Company (ID, Name, Tel, Remark) VALUES (1, '小树苗儿童摄影', '0571-88886666', '谢谢惠顾')"));
    const StudioLines s = StudioLines::read(f.t.db(), &f.catalogue);
    EXPECT_EQ(s.name, QStringLiteral("小树苗儿童摄影"));
    // The caption is looked up in the same catalogue that the code uses, so the test holds
    // whatever the field is called there.
    EXPECT_EQ(s.tel, f.catalogue.FieldDisplayName(QStringLiteral("U_Company"), QStringLiteral("Tel")) + QStringLiteral(": 0571-88886666"));
    EXPECT_TRUE(s.address.isEmpty()); // no address recorded: no line
    EXPECT_EQ(s.footer, QStringLiteral("谢谢惠顾"));
}
