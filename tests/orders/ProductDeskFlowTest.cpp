// A studio sets up its catalogue on the first day: product types from the product
// list's tree, products with codes and bar codes, a package from the package list,
// then finds them again by code, bar code and name.
#include "framework/GridListModel.h"
#include "framework/TframeFastQuery.h"
#include "framework/TframeGrid.h"
#include "foundation/TPageControl.h"
#include "orders/PackageLineGrid.h"
#include "orders/ProductTypeTree.h"
#include "orders/TfrmPackageList.h"
#include "orders/TfrmProductEdit.h"
#include "orders/TfrmProductList.h"
#include "orders/TfrmProductTypeEdit.h"
#include "orders/TfrmProductTypePopup.h"
#include "orders/TfrmSelectProduct.h"

#include "members/MemberScreensFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

using namespace tyke;

namespace {
QStringList names(TframeGrid *frame)
{
    GridListModel *m = frame->model();
    m->waitUntilComplete();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) {
        m->waitForRows(r, r);
        out << m->value(r, QStringLiteral("Name")).toString();
    }
    out.sort();
    return out;
}

// The editor the list opened in a page of its own.
TfrmProductEdit *openedEditor(test::MemberStudio &s)
{
    for (int i = s.pages.count() - 1; i >= 0; --i)
        if (auto *ed = s.pages.widget(i)->findChild<TfrmProductEdit *>())
            return ed;
    return nullptr;
}
} // namespace

TEST(ProductDesk, SetUpTypesProductsAndAPackageThenFindThemAgain)
{
    // The starting database: its six product types and no products; codes numbered.
    test::MemberStudio s;
    s.setOption("UseCode", QStringLiteral("True"));
    s.pages.show();
    TfrmProductList list(s.ctx);
    list.resize(1200, 700);
    list.show();
    ASSERT_EQ(list.rootNode()->childCount(), 6) << "starting product types";

    // A sub-type "水晶相册" under "相册", through the tree's command and the type editor.
    const qint64 albums = s.t.scalar(QStringLiteral("SELECT ID FROM U_ProductType WHERE Name = '相册'")).toLongLong();
    list.tlTree->clearSelection();
    list.types()->findLoaded(albums)->setSelected(true);
    list.typeEditorRun = [](TfrmProductTypeEdit &editor) {
        editor.nameEdit()->setText(QStringLiteral("水晶相册"));
        EXPECT_TRUE(editor.SaveType());
    };
    list.actNewSub->trigger();
    const qint64 crystal = s.t.scalar(QStringLiteral("SELECT ID FROM U_ProductType WHERE Name = '水晶相册'")).toLongLong();
    ASSERT_GT(crystal, 0) << s.msgs.all().toStdString();
    QTreeWidgetItem *crystalNode = list.types()->findLoaded(crystal);
    ASSERT_NE(crystalNode, nullptr);

    // Two products of the new type, from the list's own "new" command.
    list.tlTree->clearSelection();
    crystalNode->setSelected(true);
    struct New {
        const char *name, *barCode, *price, *inPrice;
    } products[] = {{"水晶相册10寸", "6923450600011", "680", "210"}, {"水晶摆台7寸", "6923450600028", "198", "60"}};
    QStringList codes;
    for (const New &p : products) {
        list.actNewMaster->trigger();
        QPointer<TfrmProductEdit> ed = openedEditor(s);
        ASSERT_TRUE(ed);
        EXPECT_EQ(ed->edtType->text(), QStringLiteral("水晶相册"));
        EXPECT_TRUE(ed->edtCode->text().startsWith(QStringLiteral("SP")));
        codes << ed->edtCode->text();
        ed->edtName->setText(QString::fromUtf8(p.name));
        ed->edtBarCode->setText(QString::fromLatin1(p.barCode));
        ed->edtPrice->setText(QString::fromLatin1(p.price));
        ed->edtInPrice->setText(QString::fromLatin1(p.inPrice));
        ed->actOK->trigger();
        ASSERT_TRUE(ed->saved()) << s.msgs.all().toStdString();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(names(list.master()), (QStringList{QStringLiteral("水晶摆台7寸"), QStringLiteral("水晶相册10寸")}));

    // A package from the package list: its lines picked by code and by bar code.
    TfrmPackageList packages(s.ctx);
    packages.show();
    packages.actNewMaster->trigger();
    QPointer<TfrmProductEdit> pe = openedEditor(s);
    ASSERT_TRUE(pe);
    EXPECT_TRUE(pe->chkPackage->isChecked());
    pe->edtName->setText(QStringLiteral("水晶纪念套系"));
    const qint64 packageType = s.t.scalar(QStringLiteral("SELECT ID FROM U_ProductType WHERE Name = '套系'")).toLongLong();
    pe->typePopupRun = [packageType](TfrmProductTypePopup &popup) {
        popup.tree()->setCurrentItem(popup.types()->findLoaded(packageType));
        return true;
    };
    pe->chooseType();
    EXPECT_EQ(pe->edtType->text(), QStringLiteral("套系"));
    for (const QString &typed : {codes.value(0), QStringLiteral("6923450600028")}) {
        pe->selectRun = [typed](TfrmSelectProduct &dlg) { return dlg.lookUp(typed) == 1; };
        pe->actSelect->trigger();
    }
    ASSERT_EQ(pe->tvPackage->rowCount(), 2);
    pe->tvPackage->item(1, PackageLineGrid::clNumber)->setText(QStringLiteral("2"));
    EXPECT_EQ(pe->edtPrice->text(), QStringLiteral("1076.00"));
    EXPECT_EQ(pe->edtInPrice->text(), QStringLiteral("330.00"));
    pe->actOK->trigger();
    ASSERT_TRUE(pe->saved()) << s.msgs.all().toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(names(packages.master()), QStringList{QStringLiteral("水晶纪念套系")});

    // Found again: by code in the list's query bar, by bar code and by name in the picker.
    list.tlTree->clearSelection();
    list.rootNode()->setSelected(true);
    ASSERT_TRUE(list.fastQuery->PresetQuery(QStringLiteral("Code"), 0, codes.value(1)));
    list.queryRequested();
    EXPECT_EQ(names(list.master()), QStringList{QStringLiteral("水晶摆台7寸")});
    TfrmSelectProduct picker(s.ctx);
    picker.setExtraCondition(QStringLiteral(" AND Package = 0"));
    EXPECT_EQ(picker.lookUp(QStringLiteral("6923450600011")), 1);
    EXPECT_EQ(picker.value(QStringLiteral("Name")).toString(), QStringLiteral("水晶相册10寸"));
    TfrmSelectProduct byName(s.ctx);
    EXPECT_EQ(byName.lookUp(QStringLiteral("水晶")), 3);
    EXPECT_EQ(byName.lookUp(QStringLiteral("sjjntx")), 1); // the package's pinyin initials
    EXPECT_EQ(byName.value(QStringLiteral("Name")).toString(), QStringLiteral("水晶纪念套系"));
}
