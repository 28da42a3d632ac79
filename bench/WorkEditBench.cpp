// The order editor opening an order of 300 photos taken at full size: the rows
// show at once and the pictures stream in; the longest gap between turns of the
// window's event loop from the search until every visible picture is drawn.
#include "BenchCases.h"
#include "StallProbe.h"

#include "catalogue/TCatalogue.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "framework/FrameworkContext.h"
#include "orders/OrderPhotoModel.h"
#include "orders/PhotoThumbnails.h"
#include "orders/TfrmWorkEdit.h"
#include "resources/StartingContent.h"
#include "rights/TRightControl.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

namespace tyke::bench {

bool reportWorkEditStalls()
{
    constexpr int kPhotos = 300;
    QTemporaryDir dir;
    // In a file, as at a studio: the search is read on the editor's own reader thread.
    QString error;
    auto conn = Connection::open(dir.filePath(QStringLiteral("Tykeshot.db")), mainDatabaseDefinition(), nullptr, &error);
    if (!conn) {
        std::printf("work_edit: %s\n", qPrintable(error));
        return false;
    }
    auto db = std::make_unique<Database>(std::move(conn), QStringLiteral("Tykeshot"));
    db->ExecuteSql(QStringLiteral("DELETE FROM U_Member GO INSERT INTO U_Member (ID, Closed, Name) VALUES (1, 0, '刘洋') GO "
                                  "INSERT INTO U_Sale (ID, Closed, NameID, Code, Package, CreateDate) "
                                  "VALUES (1, 0, 1, 'XS300', '自选', #2026-06-15#)"));
    // Camera-sized files, each a little different so no decoder shortcut helps.
    QImage img(3000, 2000, QImage::Format_RGB32);
    QStringList inserts;
    for (int i = 0; i < kPhotos; ++i) {
        const QString path = dir.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        if (i < 12) { // a dozen distinct pictures, copied on
            img.fill(QColor::fromHsv(i * 29 % 360, 80, 220));
            QPainter(&img).drawEllipse(QPoint(1500, 1000), 600 + i * 20, 600);
            img.save(path, "JPG", 90);
        } else {
            QFile::copy(dir.filePath(QStringLiteral("IMG_%1.jpg").arg(i % 12, 4, 10, QLatin1Char('0'))), path);
        }
        inserts << QStringLiteral("INSERT INTO U_Photo (ID, Closed, SaleID, Name, FileExt, Selected, Got) "
                                  "VALUES (%1, 0, 1, '%2', '.jpg', %3, 0)").arg(i + 1).arg(path).arg(i % 3 == 0 ? -1 : 0);
    }
    db->ExecuteSql(inserts.join(QStringLiteral(" GO ")));
    TCatalogue catalogue(*db);
    catalogue.LoadTableCatalogue();
    catalogue.LoadRelationCatalogue();
    catalogue.LoadFieldCatalogue();
    TRightControl rights(*db, catalogue);
    FrameworkContext ctx;
    ctx.db = db.get();
    ctx.catalogue = &catalogue;
    ctx.rights = &rights;
    ctx.personnelId = 1;
    ctx.userDataDir = dir.path() + QLatin1Char('/');
    ctx.cacheDir = dir.path() + QLatin1Char('/');

    std::printf("\n%-28s %10s %14s %12s %8s\n", "editor stall (window thread)", "photos", "longest (CPU)", "(wall)", "target");
    TfrmWorkEdit ed(ctx, OrderStage::TakePhotos);
    ed.resize(1440, 900);
    ed.show();
    QApplication::processEvents();
    StallProbe probe;
    probe.start();
    ed.FindOrder(QStringLiteral(" AND U_Sale.Code = 'XS300'"));
    while (ed.isLoading())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    ed.repaint(); // the rows at once
    // The pictures stream in as the grid scrolls through every row.
    QTableView *grid = ed.tvPic;
    OrderPhotoModel *photos = ed.rawPhotos();
    for (int r = 0; r < photos->rowCount(); r += 4) {
        grid->scrollTo(photos->index(r, 0));
        QApplication::processEvents();
    }
    grid->scrollToBottom();
    QApplication::processEvents();
    QElapsedTimer waited;
    waited.start();
    auto pending = [&] {
        for (int r = 0; r < photos->rowCount(); ++r)
            if (ed.thumbnails()->state(ed.order().photos[r].name) == PhotoThumbnails::State::Loading)
                return true;
        return false;
    };
    while (pending() && waited.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    grid->repaint();
    probe.stop();
    const double cpu = double(probe.longestCpu) / 1e6, wall = double(probe.longest) / 1e6;
    const bool ok = cpu <= 50.0;
    std::printf("%-28s %10d %11.1f ms %9.1f ms %5.0f ms%s\n", "work_edit/open_300_photos", int(photos->rowCount()), cpu, wall,
                50.0, ok ? "" : "  MISSED");
    int ready = 0;
    for (const OrderPhoto &p : ed.order().photos)
        ready += ed.thumbnails()->state(p.name) == PhotoThumbnails::State::Ready ? 1 : 0;
    std::printf("%-28s %10d %11.1f s to decode after the search\n", "work_edit/pictures_streamed", ready,
                double(waited.elapsed()) / 1000.0);
    return ok;
}

} // namespace tyke::bench
