// Tykeshot: the studio's front-desk program.
#include "foundation/AppPaths.h"
#include "engine/Connection.h"
#include "resources/StartingContent.h"
#include "resources/StringTable.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tykeshot"));
    const QString appPath = QCoreApplication::applicationDirPath();
    tyke::OpenStatus status;
    QString error;
    auto conn = tyke::Connection::open(tyke::databaseFilePath(appPath, QStringLiteral("Tykeshot")),
                                       tyke::mainDatabaseDefinition(), &status, &error);
    QMainWindow w;
    w.setWindowTitle(tyke::Str(QStringLiteral("AppTitle")));
    w.setCentralWidget(new QLabel(conn ? QStringLiteral("数据库已连接") : error));
    w.resize(1024, 700);
    w.show();
    return app.exec();
}
