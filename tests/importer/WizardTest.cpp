// Product discovery from the registry values and the wizard taken page by page
// as a person would: straight to the sources, a workbook mapped and imported.
#include "importer/FixtureWriters.h"
#include "foundation/DatabaseRestore.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ProductRegistry.h"
#include "importer/InstalledProducts.h"
#include "importer/TfrmLoadwell.h"
#include "resources/StartingContent.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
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

// Gives gtest a UTF-8 std::string, which it can compare with the literals and print readably.
std::string s(const QString &q) { return q.toStdString(); }

// A registry of our own in a temporary INI file, with the studio installed in it.
struct Installed {
    // Holds the registry, the program files and the database, and deletes them together with the
    // object. It is declared first so that it exists before the constructor body builds paths in
    // it.
    QTemporaryDir dir;
    QString ini, database;
    // Builds an installation that discoverProducts accepts: a program file, a database file, and
    // registry values pointing at both.
    Installed()
    {
        ini = dir.filePath(QStringLiteral("registry.ini"));
        // This has to come before any registry write, or the values would go to the real location
        // instead of the temporary file.
        ProductRegistry::setLocationOverride(ini);
        QDir().mkpath(dir.filePath(QStringLiteral("bin")));
        QFile exe(dir.filePath(QStringLiteral("bin/Tykeshot")));
        // Opening for writing creates an empty file. That is enough, because discovery asks for
        // the program file's presence and not for its content.
        exe.open(QIODevice::WriteOnly);
        database = dir.filePath(QStringLiteral("Database/Tykeshot.db"));
        // Creates the database with the program's tables. The returned connection is not kept, so
        // it closes at once and the wizard finds the file free.
        Connection::open(database, mainDatabaseDefinition());
        ProductRegistry::writeProgramValues(dir.filePath(QStringLiteral("bin/")), QStringLiteral("Tykeshot 儿童摄影管理系统"));
        ProductRegistry::writeSource(database);
    }
    // The destructor body runs before the members are destroyed, so the override is gone before
    // the directory it points into is deleted.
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
    // The program file exists here, so the missing database file is the one reason left for
    // skipping this product.
    QFile(in.dir.filePath(QStringLiteral("bin/Moved"))).open(QIODevice::WriteOnly);
    set({QStringLiteral("Moved")}, QStringLiteral("Path"), in.dir.filePath(QStringLiteral("bin")));
    set({QStringLiteral("Moved")}, QStringLiteral("Version"), QStringLiteral("1"));
    set({QStringLiteral("Moved")}, QStringLiteral("Source"), in.dir.filePath(QStringLiteral("gone.db")));
    // Likewise, this product has its program file, and only its version keeps it out of the list.
    QFile(in.dir.filePath(QStringLiteral("bin/Odd"))).open(QIODevice::WriteOnly);
    set({QStringLiteral("Odd")}, QStringLiteral("Path"), in.dir.filePath(QStringLiteral("bin")));
    set({QStringLiteral("Odd")}, QStringLiteral("Version"), QStringLiteral("1.5"));

    const QVector<InstalledProduct> found = discoverProducts();
    // Five products are registered and two remain. The lines below depend on the order, which puts
    // Bigshot before Tykeshot although Tykeshot was registered first.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(s(found[0].key), "Bigshot");
    EXPECT_EQ(found[0].kind, DatabaseKind::SqlServer);
    EXPECT_EQ(s(found[0].name), "Bigshot") << "the key stands in for a missing name";
    // Only the password was registered. The other four of the five items are filled in, with the
    // product's key as the database name.
    EXPECT_EQ(s(found[0].address), "Bigshot,(local),SA,ABC,True");
    EXPECT_EQ(s(found[1].name), "Tykeshot 儿童摄影管理系统");
    EXPECT_EQ(found[1].kind, DatabaseKind::StudioFile);
    // For a product with a database file, the address is simply the path registered as its source.
    EXPECT_EQ(s(found[1].address), s(in.database));
}

TEST(InstalledProductsTest, ServerAddressesHaveFiveItems)
{
    // A case checks only whether an address is accepted, not what its items become. Accepted means
    // exactly five items after one comma at either end is dropped; the third case is left with
    // four.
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
    // The flag works in the negative: true leaves the start page out. It is read when the wizard
    // is built, so it has to be written before that.
    TfrmLoadwell::writeFlag(QStringLiteral("StartPage"), true);
    MessageInterceptor boxes;
    QStringList shown;
    // Messages are collected instead of shown, so the test does not stop at a box and can check
    // the wording. The lambda refers to shown, which therefore has to outlive the wizard.
    boxes.shown = [&](MessageKind, const QString &t) { shown << t; };
    // Any question is answered with yes.
    boxes.answer = [](const QString &) { return true; };
    setMessageInterceptor(&boxes);

    const QString book = in.dir.filePath(QStringLiteral("会员.xlsx"));
    lxw_workbook *wb = workbook_new(QFile::encodeName(book).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "会员");
    // The empty third header gets no cell at all, while the data row does have a value in that
    // column.
    const char *header[] = {"姓名", "手机", "", "备注#1"};
    for (int c = 0; c < 4; ++c)
        if (*header[c])
            worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
    worksheet_write_string(ws, 1, 0, "王小明", nullptr);
    // The phone number is written as a number on purpose; the end of this test checks that the
    // database receives it as plain digits.
    worksheet_write_number(ws, 1, 1, 13812345678.0, nullptr);
    worksheet_write_string(ws, 1, 2, "无标题", nullptr);
    worksheet_write_string(ws, 1, 3, "喜欢#拍照", nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    {
        // The inner block destroys the wizard before the test opens the database itself to look at
        // the result.
        TfrmLoadwell w(discoverProducts());
        // Page 3 is the source page. With one product and no start page there is nothing to ask
        // before it.
        EXPECT_EQ(w.currentPage(), 3);
        // The kind applies to the sources added after it, so it has to be set before addSource.
        w.setSourceKind(SourceKind::Excel2007);
        ASSERT_TRUE(w.addSource(book)) << s(shown.join(QLatin1Char('\n')));
        EXPECT_FALSE(w.addSource(book)) << "the same file twice";
        EXPECT_TRUE(shown.last().startsWith(QStringLiteral("已经选择导入")));
        // Target: the member table of the one product; the only sheet is chosen already.
        auto *target = qobject_cast<QComboBox *>(w.sourceList()->itemWidget(w.sourceList()->topLevelItem(0), 1));
        ASSERT_TRUE(target);
        // The three entries are no choice at index 0, the member table at 1 and the product table
        // at 2.
        ASSERT_EQ(target->count(), 3);
        EXPECT_EQ(s(target->itemText(1)), "Tykeshot 儿童摄影管理系统 会员表");
        target->setCurrentIndex(1);
        ASSERT_TRUE(w.goNext());
        // The mapping table can be checked only once the fields of the sources have been read.
        w.waitForFields();
        ASSERT_EQ(w.fileList()->count(), 1);
        // The mapping table has one row for each source column, the untitled one included.
        ASSERT_EQ(w.mappingTable()->rowCount(), 4);
        EXPECT_EQ(s(w.mappingTable()->item(2, 0)->text()), "F3");
        EXPECT_EQ(s(w.mappingTable()->item(3, 0)->text()), "备注#1");
        w.autoMapCurrent();
        // The combo box shows a readable name, and its item data holds the database column that
        // the import writes to.
        auto field = [&](int row) {
            return qobject_cast<QComboBox *>(w.mappingTable()->cellWidget(row, 1))->currentData().toString();
        };
        EXPECT_EQ(s(field(0)), "Name");
        EXPECT_EQ(s(field(1)), "Mobile");
        EXPECT_EQ(s(field(2)), "") << "a blank header maps to nothing";
        // The remark by hand.
        auto *remark = qobject_cast<QComboBox *>(w.mappingTable()->cellWidget(3, 1));
        remark->setCurrentIndex(remark->findData(QStringLiteral("Remark")));
        // Setting the index from code does not emit activated(), which Qt sends only when a person
        // chooses an item. Emitting it by hand makes the wizard take this as a person's choice.
        emit remark->activated(remark->currentIndex());
        ASSERT_TRUE(w.goNext());
        // finish() only starts the import. Its true result says nothing about the outcome, which
        // is known after waitForImport().
        ASSERT_TRUE(w.finish());
        w.waitForImport();
        EXPECT_EQ(w.lastResult().outcome, ImportResult::Done) << s(w.logText());
        EXPECT_TRUE(w.logText().contains(QStringLiteral("导入完成"))) << s(w.logText());
        EXPECT_FALSE(w.goBack()) << "after the import only closing is left";
    }
    // The interceptor is a local object, so its pointer has to be taken back before the test ends.
    setMessageInterceptor(nullptr);

    auto c = Connection::open(in.database, mainDatabaseDefinition());
    ResultSet rs;
    ASSERT_TRUE(c->select(QStringLiteral("SELECT Name, Mobile, Remark FROM U_Member"), rs));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Name"))), "王小明");
    // The number 13812345678.0 from the workbook must be stored without a decimal point or an
    // exponent.
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Mobile"))), "13812345678");
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Remark"))), "喜欢#拍照");
}

TEST(WizardTest, MembersFromAWorkbookAndProductsFromAnAccessFileInOneRun)
{
    Installed in;
    // With the flag off the wizard opens on its start page, so this test walks through the product
    // page as well.
    TfrmLoadwell::writeFlag(QStringLiteral("StartPage"), false);
    MessageInterceptor boxes;
    // Questions are kept apart from messages because the number of confirmations is checked later.
    QStringList shown, asked;
    boxes.shown = [&](MessageKind, const QString &t) { shown << t; };
    boxes.answer = [&](const QString &q) { asked << q; return true; };
    setMessageInterceptor(&boxes);
    {
        auto c = Connection::open(in.database, mainDatabaseDefinition());
        // The type that the imported products are given below; both its ID and its name must end
        // up in their rows.
        ASSERT_TRUE(c->execute(QStringLiteral("INSERT INTO U_ProductType (ID, Name) VALUES (9001, '相框')")));
        // An old product with a known ID shows two things at the end: that it was cleared, and
        // where the numbering of the new rows goes on.
        ASSERT_TRUE(c->execute(QStringLiteral("INSERT INTO U_Product (ID, Name) VALUES (300, '旧商品')")));
    }

    const QString book = in.dir.filePath(QStringLiteral("会员.xlsx"));
    lxw_workbook *wb = workbook_new(QFile::encodeName(book).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "会员");
    worksheet_write_string(ws, 0, 0, "姓名", nullptr);
    worksheet_write_string(ws, 1, 0, "王小明", nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    const QString access = in.dir.filePath(QStringLiteral("商品.mdb"));
    ASSERT_TRUE(test::writeMdb(access, {{QStringLiteral("商品"),
                                         {{QStringLiteral("名称"), test::MdbColumnType::Text},
                                          {QStringLiteral("售价"), test::MdbColumnType::Money}},
                                         {{QStringLiteral("十寸水晶相框"), QStringLiteral("268.5")},
                                          {QStringLiteral("宝宝写真套系"), QStringLiteral("1999.9999")}}}}));

    {
        TfrmLoadwell w(discoverProducts());
        EXPECT_EQ(w.currentPage(), 1) << "the start page is shown";
        ASSERT_TRUE(w.goNext());
        ASSERT_EQ(w.productList()->topLevelItemCount(), 1) << "the one product is chosen already";
        // A mistyped database path is refused with its reason and never created.
        const QString mistyped = in.dir.filePath(QStringLiteral("Database/Tykeshoot.db"));
        // The path differs from the real one by a single letter. Opening a database file could
        // easily create it, and a typing error would then leave an empty database behind.
        w.addressEdit()->setText(mistyped);
        EXPECT_FALSE(w.addProduct());
        EXPECT_TRUE(shown.last().contains(QStringLiteral("连接失败"))) << s(shown.last());
        EXPECT_FALSE(QFile::exists(mistyped));
        // The list still holds just the product that discovery found.
        EXPECT_EQ(w.productList()->topLevelItemCount(), 1);
        ASSERT_TRUE(w.goNext());
        ASSERT_EQ(w.currentPage(), 3);

        w.setSourceKind(SourceKind::Excel2007);
        ASSERT_TRUE(w.addSource(book));
        w.setSourceKind(SourceKind::Access);
        ASSERT_TRUE(w.addSource(access));
        // Fetches the combo box in a given column of a source's row; column 1 holds the target
        // table.
        auto combo = [&](int row, int column) {
            return qobject_cast<QComboBox *>(w.sourceList()->itemWidget(w.sourceList()->topLevelItem(row), column));
        };
        combo(0, 1)->setCurrentIndex(1);   // 会员表
        // One source without a target holds back the entire page, even though the workbook already
        // has its target.
        EXPECT_FALSE(w.goNext()) << "the Access file has no target yet";
        EXPECT_EQ(s(shown.last()), "请选择目标表。");
        combo(1, 1)->setCurrentIndex(2);   // 商品表
        EXPECT_EQ(s(combo(1, 1)->currentText()), "Tykeshot 儿童摄影管理系统 商品表");
        // The refused attempt left the wizard on the source page, so the same step succeeds once
        // both targets are set.
        ASSERT_TRUE(w.goNext());
        w.waitForFields();
        ASSERT_EQ(w.fileList()->count(), 2);

        // The workbook: members, with a related person offered.
        auto field = [&](int row) { return qobject_cast<QComboBox *>(w.mappingTable()->cellWidget(row, 1)); };
        // Automatic mapping applies to the file selected in the list, which is the workbook at
        // this point.
        w.autoMapCurrent();
        EXPECT_EQ(s(field(0)->currentData().toString()), "Name");
        // The Access file: products, of one type, without a person.
        w.fileList()->setCurrentRow(1);
        // Selecting the other file fills the table anew, so combo boxes must be fetched again
        // through field() and not kept from before.
        ASSERT_EQ(w.mappingTable()->rowCount(), 2);
        // The wizard itself is never shown, so isVisible() would be false for any of its widgets.
        // isVisibleTo() tells whether this one would appear if the wizard were.
        EXPECT_FALSE(w.personCombo()->isVisibleTo(&w));
        for (auto [row, target] : {std::pair{0, "Name"}, std::pair{1, "Price"}}) {
            QComboBox *c = field(row);
            // findData returns -1 for an unknown column, and setting that index would clear the
            // choice without an error.
            ASSERT_GE(c->findData(QString::fromLatin1(target)), 0) << target;
            c->setCurrentIndex(c->findData(QString::fromLatin1(target)));
            emit c->activated(c->currentIndex());
        }
        // The type IDs are kept in the combo box as text, so the search is for the string and not
        // for the number 9001.
        w.typeCombo()->setCurrentIndex(w.typeCombo()->findData(QStringLiteral("9001")));
        emit w.typeCombo()->activated(w.typeCombo()->currentIndex());
        // Back to the workbook and forth again: both mappings stay.
        w.fileList()->setCurrentRow(0);
        // The table is filled from the wizard's stored mapping on each switch, so a choice that
        // was not stored would be lost here.
        EXPECT_EQ(s(field(0)->currentData().toString()), "Name");
        w.fileList()->setCurrentRow(1);
        EXPECT_EQ(s(field(1)->currentData().toString()), "Price");

        w.setClearTargets(true);
        ASSERT_TRUE(w.goNext());
        // Questions from the earlier pages are dropped, so that the count covers only those asked
        // by finish().
        asked.clear();
        ASSERT_TRUE(w.finish());
        EXPECT_EQ(asked.size(), 2) << "clearing is asked twice";
        w.waitForImport();
        EXPECT_EQ(w.lastResult().outcome, ImportResult::Done) << s(w.logText());
        // One member from the workbook and two products from the Access file, counted together
        // across both targets.
        EXPECT_EQ(w.lastResult().imported, 3);
        EXPECT_EQ(w.lastResult().backups.size(), 1) << "one copy before the first clearing";
    }
    setMessageInterceptor(nullptr);

    // What Tykeshot lists: live rows (Closed = 0) of both tables.
    auto c = Connection::open(in.database, mainDatabaseDefinition());
    ResultSet members, products;
    ASSERT_TRUE(c->select(QStringLiteral("SELECT Name FROM U_Member WHERE Closed = 0"), members));
    ASSERT_EQ(members.rowCount(), 1);
    EXPECT_EQ(s(members.text(0, QStringLiteral("Name"))), "王小明");
    // Sorting by ID makes the row numbers below certain: 十寸水晶相框 is row 0 and 宝宝写真套系 is row 1.
    ASSERT_TRUE(c->select(QStringLiteral("SELECT ID, Name, Price, Type, TypeID FROM U_Product WHERE Closed = 0 ORDER BY ID"), products));
    ASSERT_EQ(products.rowCount(), 2) << "the old product was cleared";
    // The old product had ID 300, so the first new one gets 301 and no number is used twice,
    // although the old row is no longer listed.
    EXPECT_EQ(products.integer(0, QStringLiteral("ID")), 301) << "IDs continue after the cleared rows";
    EXPECT_EQ(s(products.text(0, QStringLiteral("Name"))), "十寸水晶相框");
    EXPECT_EQ(products.value(1, QStringLiteral("Price")).toDouble(), 1999.9999);
    // The product row holds the type's name as well as its ID, and both come from the single
    // choice of 9001.
    EXPECT_EQ(s(products.text(1, QStringLiteral("Type"))), "相框");
    EXPECT_EQ(products.integer(1, QStringLiteral("TypeID")), 9001);
}

TEST(WizardTest, WithNothingRegisteredTheDatabaseFileCanBeTyped)
{
    QTemporaryDir dir;
    // The registry file is never written in this test, so discovery finds nothing. Without the
    // Installed helper, the override also has to be removed by hand at the end.
    ProductRegistry::setLocationOverride(dir.filePath(QStringLiteral("registry.ini")));
    const QString database = dir.filePath(QStringLiteral("Database/Tykeshot.db"));
    // The temporary connection closes with this statement; left open, it would stand in the way of
    // the restore lock below.
    ASSERT_TRUE(Connection::open(database, mainDatabaseDefinition()));
    MessageInterceptor boxes;
    QStringList shown;
    boxes.shown = [&](MessageKind, const QString &t) { shown << t; };
    boxes.answer = [](const QString &) { return true; };
    setMessageInterceptor(&boxes);
    {
        const QVector<InstalledProduct> none = discoverProducts();
        ASSERT_TRUE(none.isEmpty());
        TfrmLoadwell w(none);
        ASSERT_TRUE(w.goNext());
        // With no product known, the product page comes next instead of being passed over.
        EXPECT_EQ(w.currentPage(), 2);
        ASSERT_EQ(w.productCombo()->count(), 1);
        EXPECT_FALSE(w.addProduct()) << "no address yet";
        w.addressEdit()->setText(database);
        {
            // Being restored: refused with the reason, and nothing is added.
            DatabaseRestore restore(database);
            // The lock lasts as long as the restore object, so the end of this block frees the
            // database for the next attempt.
            ASSERT_TRUE(restore.lock());
            // Earlier refusals are removed first, so the text found below can only come from this
            // attempt.
            shown.clear();
            EXPECT_FALSE(w.addProduct());
            EXPECT_TRUE(shown.join(QString()).contains(QStringLiteral("独占使用"))) << s(shown.join(QLatin1Char('\n')));
            EXPECT_EQ(w.productList()->topLevelItemCount(), 0);
        }
        // The same address is accepted as soon as the lock is gone, which shows that the refusal
        // left nothing behind in the wizard.
        EXPECT_TRUE(w.addProduct()) << s(shown.join(QLatin1Char('\n')));
        EXPECT_EQ(w.productList()->topLevelItemCount(), 1);
        // The temporary object tries to lock and is destroyed at once. It fails because the wizard
        // keeps its connection open after adding the product.
        EXPECT_FALSE(DatabaseRestore(database).lock()) << "the wizard has the file open";
        EXPECT_TRUE(w.goNext());
    }
    // The same attempt succeeds once the wizard is destroyed, so its connection does not outlive
    // it.
    EXPECT_TRUE(DatabaseRestore(database).lock()) << "the wizard is closed";
    setMessageInterceptor(nullptr);
    ProductRegistry::setLocationOverride(QString());
}

TEST(WizardTest, AFailedImportChangesNothingAndCanBeTriedAgain)
{
    Installed in;
    TfrmLoadwell::writeFlag(QStringLiteral("StartPage"), true);
    MessageInterceptor boxes;
    boxes.answer = [](const QString &) { return true; };
    setMessageInterceptor(&boxes);
    const QString csv = in.dir.filePath(QStringLiteral("会员.csv"));
    // Used twice: to create the file, and to bring it back after the failed run. The file is
    // closed when f goes out of scope, so the content is complete when the lambda returns.
    const auto writeCsv = [&] {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("姓名\n王小明\n").toUtf8());
    };
    writeCsv();
    {
        TfrmLoadwell w(discoverProducts());
        ASSERT_EQ(w.currentPage(), 3);
        w.setSourceKind(SourceKind::Csv);
        ASSERT_TRUE(w.addSource(csv));
        // Index 1 is the member table of the one product.
        qobject_cast<QComboBox *>(w.sourceList()->itemWidget(w.sourceList()->topLevelItem(0), 1))->setCurrentIndex(1);
        ASSERT_TRUE(w.goNext());
        w.waitForFields();
        w.autoMapCurrent();
        ASSERT_TRUE(w.goNext());

        // The fields were read and mapped while the file was there, so only the import itself can
        // run into the missing file.
        QFile::remove(csv);   // the file is gone by the time the import reads it
        // Starting still succeeds; the failure appears only in the result and in the log after the
        // wait.
        ASSERT_TRUE(w.finish());
        w.waitForImport();
        EXPECT_EQ(w.lastResult().outcome, ImportResult::Failed);
        EXPECT_TRUE(w.logText().contains(QStringLiteral("没有任何改动"))) << s(w.logText());
        // The log must not report completion as well, or a person could take the failed run for a
        // good one.
        EXPECT_FALSE(w.logText().contains(QStringLiteral("导入完成"))) << s(w.logText());

        writeCsv();
        ASSERT_TRUE(w.goBack()) << "nothing was saved: the person may go back and try again";
        // Going forward works without mapping again, so the choices made before the failure are
        // still in place.
        ASSERT_TRUE(w.goNext());
        ASSERT_TRUE(w.finish());
        w.waitForImport();
        EXPECT_EQ(w.lastResult().outcome, ImportResult::Done) << s(w.logText());
        // The way back is open only while nothing is saved; after this second run the member is in
        // the database.
        EXPECT_FALSE(w.goBack()) << "after a saved import only closing is left";
    }
    setMessageInterceptor(nullptr);
    auto c = Connection::open(in.database, mainDatabaseDefinition());
    ResultSet rs;
    ASSERT_TRUE(c->select(QStringLiteral("SELECT Name FROM U_Member"), rs));
    // Two rows here would mean that the failed run had already saved its member before it stopped.
    ASSERT_EQ(rs.rowCount(), 1) << "the failed run left nothing behind, the second brought one member";
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Name"))), "王小明");
}
