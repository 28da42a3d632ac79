// Product discovery from the registry values and the wizard taken page by page
// as a person would: straight to the sources, a workbook mapped and imported.
#include "foundation/MessageBoxes.h"
#include "foundation/ProductRegistry.h"
#include "importer/InstalledProducts.h"
#include "importer/TfrmLoadwell.h"
#include "resources/StartingContent.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace tyke;
using namespace tyke::importer;

namespace {

std::string s(const QString &q) { return q.toStdString(); }

// A registry of our own in a temporary INI file, with the studio installed in it.
struct Installed {
    QTemporaryDir dir;
    QString ini, database;
    Installed()
    {
        ini = dir.filePath(QStringLiteral("registry.ini"));
        ProductRegistry::setLocationOverride(ini);
        QDir().mkpath(dir.filePath(QStringLiteral("bin")));
        QFile exe(dir.filePath(QStringLiteral("bin/Tykeshot")));
        exe.open(QIODevice::WriteOnly);
        database = dir.filePath(QStringLiteral("Database/Tykeshot.db"));
        Connection::open(database, mainDatabaseDefinition());
        ProductRegistry::writeProgramValues(dir.filePath(QStringLiteral("bin/")), QStringLiteral("Tykeshot 儿童摄影管理系统"));
        ProductRegistry::writeSource(database);
    }
    ~Installed() { ProductRegistry::setLocationOverride(QString()); }
};

} // namespace

TEST(InstalledProductsTest, DiscoveryFollowsTheRegisteredValues)
{
    Installed in;
    const auto set = [](const QStringList &key, const QString &name, const QString &value) {
        ProductRegistry::writeValue(key, name, value);
    };
    // A server product (version ending in 3) with its database settings defaulted.
    QFile(in.dir.filePath(QStringLiteral("bin/Bigshot"))).open(QIODevice::WriteOnly);
    set({QStringLiteral("Bigshot")}, QStringLiteral("Path"), in.dir.filePath(QStringLiteral("bin/")));
    set({QStringLiteral("Bigshot")}, QStringLiteral("Version"), QStringLiteral("2.3"));
    set({QStringLiteral("Database"), QStringLiteral("Bigshot")}, QStringLiteral("Password"), QStringLiteral("ABC"));
    // Skipped: no program file; a database file that is gone; a version that names no kind.
    set({QStringLiteral("Ghost")}, QStringLiteral("Path"), in.dir.filePath(QStringLiteral("nowhere/")));
    set({QStringLiteral("Ghost")}, QStringLiteral("Version"), QStringLiteral("1"));
    QFile(in.dir.filePath(QStringLiteral("bin/Moved"))).open(QIODevice::WriteOnly);
    set({QStringLiteral("Moved")}, QStringLiteral("Path"), in.dir.filePath(QStringLiteral("bin")));
    set({QStringLiteral("Moved")}, QStringLiteral("Version"), QStringLiteral("1"));
    set({QStringLiteral("Moved")}, QStringLiteral("Source"), in.dir.filePath(QStringLiteral("gone.db")));
    QFile(in.dir.filePath(QStringLiteral("bin/Odd"))).open(QIODevice::WriteOnly);
    set({QStringLiteral("Odd")}, QStringLiteral("Path"), in.dir.filePath(QStringLiteral("bin")));
    set({QStringLiteral("Odd")}, QStringLiteral("Version"), QStringLiteral("1.5"));

    const QVector<InstalledProduct> found = discoverProducts();
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(s(found[0].key), "Bigshot");
    EXPECT_EQ(found[0].kind, DatabaseKind::SqlServer);
    EXPECT_EQ(s(found[0].name), "Bigshot") << "the key stands in for a missing name";
    EXPECT_EQ(s(found[0].address), "Bigshot,(local),SA,ABC,True");
    EXPECT_EQ(s(found[1].name), "Tykeshot 儿童摄影管理系统");
    EXPECT_EQ(found[1].kind, DatabaseKind::StudioFile);
    EXPECT_EQ(s(found[1].address), s(in.database));
}

TEST(InstalledProductsTest, ServerAddressesHaveFiveItems)
{
    struct Case {
        const char *address;
        bool ok;
    } cases[] = {
        {"Studio,localhost,root,,3306", true},       // empty password stays an item
        {",Studio,localhost,root,,3306,", true},     // one leading and trailing comma dropped
        {"Studio,localhost,root,secret,", false},    // the empty port is lost with the comma
        {"Studio,localhost,root", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitServerAddress(QString::fromLatin1(c.address)).has_value(), c.ok) << c.address;
}

TEST(WizardTest, OneProductAndNoStartPageOpensOnTheSourcesThenImportsAWorkbook)
{
    Installed in;
    TfrmLoadwell::writeFlag(QStringLiteral("StartPage"), true);
    MessageInterceptor boxes;
    QStringList shown;
    boxes.shown = [&](MessageKind, const QString &t) { shown << t; };
    boxes.answer = [](const QString &) { return true; };
    setMessageInterceptor(&boxes);

    const QString book = in.dir.filePath(QStringLiteral("会员.xlsx"));
    lxw_workbook *wb = workbook_new(QFile::encodeName(book).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "会员");
    const char *header[] = {"姓名", "手机", "", "备注#1"};
    for (int c = 0; c < 4; ++c)
        if (*header[c])
            worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
    worksheet_write_string(ws, 1, 0, "王小明", nullptr);
    worksheet_write_number(ws, 1, 1, 13812345678.0, nullptr);
    worksheet_write_string(ws, 1, 2, "无标题", nullptr);
    worksheet_write_string(ws, 1, 3, "喜欢#拍照", nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    {
        TfrmLoadwell w(discoverProducts());
        EXPECT_EQ(w.currentPage(), 3);
        w.setSourceKind(SourceKind::Excel2007);
        ASSERT_TRUE(w.addSource(book)) << s(shown.join(QLatin1Char('\n')));
        EXPECT_FALSE(w.addSource(book)) << "the same file twice";
        EXPECT_TRUE(shown.last().startsWith(QStringLiteral("已经选择导入")));
        // Target: the member table of the one product; the only sheet is chosen already.
        auto *target = qobject_cast<QComboBox *>(w.sourceList()->itemWidget(w.sourceList()->topLevelItem(0), 1));
        ASSERT_TRUE(target);
        ASSERT_EQ(target->count(), 3);
        EXPECT_EQ(s(target->itemText(1)), "Tykeshot 儿童摄影管理系统 会员表");
        target->setCurrentIndex(1);
        ASSERT_TRUE(w.goNext());
        w.waitForFields();
        ASSERT_EQ(w.fileList()->count(), 1);
        ASSERT_EQ(w.mappingTable()->rowCount(), 4);
        EXPECT_EQ(s(w.mappingTable()->item(2, 0)->text()), "F3");
        EXPECT_EQ(s(w.mappingTable()->item(3, 0)->text()), "备注#1");
        w.autoMapCurrent();
        auto field = [&](int row) {
            return qobject_cast<QComboBox *>(w.mappingTable()->cellWidget(row, 1))->currentData().toString();
        };
        EXPECT_EQ(s(field(0)), "Name");
        EXPECT_EQ(s(field(1)), "Mobile");
        EXPECT_EQ(s(field(2)), "") << "a blank header maps to nothing";
        // The remark by hand.
        auto *remark = qobject_cast<QComboBox *>(w.mappingTable()->cellWidget(3, 1));
        remark->setCurrentIndex(remark->findData(QStringLiteral("Remark")));
        emit remark->activated(remark->currentIndex());
        ASSERT_TRUE(w.goNext());
        ASSERT_TRUE(w.finish());
        w.waitForImport();
        EXPECT_EQ(w.lastResult().outcome, ImportResult::Done) << s(w.logText());
        EXPECT_TRUE(w.logText().contains(QStringLiteral("导入完成"))) << s(w.logText());
        EXPECT_FALSE(w.goBack()) << "after the import only closing is left";
    }
    setMessageInterceptor(nullptr);

    auto c = Connection::open(in.database, mainDatabaseDefinition());
    ResultSet rs;
    ASSERT_TRUE(c->select(QStringLiteral("SELECT Name, Mobile, Remark FROM U_Member"), rs));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Name"))), "王小明");
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Mobile"))), "13812345678");
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Remark"))), "喜欢#拍照");
}
