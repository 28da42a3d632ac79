// Loadwell's pages: the target product, the sources, the mapping, the finished import.
#include "gallery/Gallery.h"

#include "engine/Connection.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ProductRegistry.h"
#include "importer/InstalledProducts.h"
#include "importer/TfrmLoadwell.h"
#include "resources/StartingContent.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace tyke;
using namespace tyke::importer;

namespace {

// Walks the import wizard to a given page and leaves it there for the picture. Setup builds a
// throwaway product installation in a temporary folder, with a registry file, an empty program
// file, a database and a CSV source. The wizard is created only after that, because
// discoverProducts has to find the product in the redirected registry. The location override and
// the message interceptor are global to the process, so each screen sets them again before it
// returns.
struct Setup {
    QTemporaryDir dir;
    QString csv;
    Setup()
    {
        ProductRegistry::setLocationOverride(dir.filePath(QStringLiteral("registry.ini")));
        QDir().mkpath(dir.filePath(QStringLiteral("bin")));
        QFile(dir.filePath(QStringLiteral("bin/Tykeshot"))).open(QIODevice::WriteOnly);
        const QString db = dir.filePath(QStringLiteral("Database/Tykeshot.db"));
        Connection::open(db, mainDatabaseDefinition());
        ProductRegistry::writeProgramValues(dir.filePath(QStringLiteral("bin/")), QStringLiteral("Tykeshot 儿童摄影管理系统"));
        ProductRegistry::writeSource(db);
        ProductRegistry::writeValue({QStringLiteral("Loadwell")}, QStringLiteral("StartPage"), 0);
        csv = dir.filePath(QStringLiteral("老系统会员.csv"));
        // The file is closed when f goes out of scope at the end of the constructor, so the text
        // is on disk before the wizard adds it as a source.
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        // The sixth heading is empty although the first row has a value under it, and the second
        // row writes its date and amount in Chinese, so the mapping meets uneven data.
        f.write(QStringLiteral("姓名,宝宝姓名,手机,生日,储值,,备注\n王小明,王乐乐,13812345678,2019-03-05,1200,VIP,老顾客\n"
                               "李四,李多多,13900000000,2020年6月1日,五百,,\n")
                    .toUtf8());
    }
};

TfrmLoadwell *wizard(int page)
{
    auto setup = std::make_shared<Setup>();
    auto *w = new TfrmLoadwell(discoverProducts());
    gallery::keepAlive(w, setup);
    static MessageInterceptor quiet;
    // Every question is answered yes, as a message box would otherwise wait for a user who is not
    // there.
    quiet.answer = [](const QString &) { return true; };
    setMessageInterceptor(&quiet);
    // Goes no further than page 3, since the later pages need a source first: wizard(5) stops here
    // at 3, adds the CSV, and takes one goNext in each of the two blocks below.
    while (w->currentPage() < std::min(page, 3))
        w->goNext();
    if (page >= 3) {
        w->setSourceKind(SourceKind::Csv);
        w->addSource(setup->csv);
        if (auto *target = qobject_cast<QComboBox *>(w->sourceList()->itemWidget(w->sourceList()->topLevelItem(0), 1)))
            target->setCurrentIndex(1);
    }
    if (page >= 4) {
        w->goNext();
        // The mapping can only be made once the fields of the source have been read.
        w->waitForFields();
        w->autoMapCurrent();
    }
    if (page >= 5) {
        w->goNext();
        w->finish();
        w->waitForImport();
    }
    setMessageInterceptor(nullptr);
    ProductRegistry::setLocationOverride(QString());
    return w;
}

} // namespace

GALLERY_SCREEN("loadwell-1-start") { return wizard(1); }
GALLERY_SCREEN("loadwell-2-products") { return wizard(2); }
GALLERY_SCREEN("loadwell-3-sources") { return wizard(3); }
GALLERY_SCREEN("loadwell-4-mapping") { return wizard(4); }
GALLERY_SCREEN("loadwell-5-imported") { return wizard(5); }

// Nothing registered on this machine: the database file is typed or browsed for.
GALLERY_SCREEN("loadwell-2-no-product")
{
    auto dir = std::make_shared<QTemporaryDir>();
    ProductRegistry::setLocationOverride(dir->filePath(QStringLiteral("registry.ini")));
    auto *w = new TfrmLoadwell(discoverProducts());
    gallery::keepAlive(w, dir);
    w->goNext();
    ProductRegistry::setLocationOverride(QString());
    return w;
}
