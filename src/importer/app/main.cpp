// Loadwell: the import wizard that copies members and products from workbooks,
// Access files and CSV text into an installed studio's database.
#include "foundation/BrandArt.h"
#include "foundation/MessageBoxes.h"
#include "importer/InstalledProducts.h"
#include "importer/TfrmLoadwell.h"
#include "resources/StringTable.h"

#include <QApplication>
#include <QFont>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("kelvo"));
    app.setApplicationName(QStringLiteral("Loadwell"));
    const QString title = tyke::Str(QStringLiteral("Loadwell/Title"));
    tyke::setApplicationTitle(title);
    app.setApplicationDisplayName(title);
    if (const QString cjk = tyke::BrandArt::cjkFamily(); !cjk.isEmpty()) {
        QFont font(cjk);
        font.setPointSize(10);
        app.setFont(font);
    }
    app.setWindowIcon(tyke::BrandArt::windowIcon());

    tyke::importer::TfrmLoadwell wizard(tyke::importer::discoverProducts());
    wizard.show();
    return app.exec();
}
