#include "members/MemberPhotoStore.h"

#include "engine/Connection.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <sqlite3.h>

namespace tyke {

QByteArray photoBytesFromFile(const QString &file)
{
    if (QFileInfo(file).suffix().toUpper() == QLatin1String("BMP")) {
        QImageReader reader(file);
        const QImage image = reader.read();
        if (image.isNull())
            return {};
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPEG", 90))
            return {};
        return out;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeMemberPhoto(Connection &connection, qint64 memberId, const QByteArray &jpeg)
{
    sqlite3 *db = connection.nativeHandle();
    if (!db)
        return false;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "UPDATE U_Member SET Photo = ?1 WHERE ID = ?2", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    if (jpeg.isEmpty())
        sqlite3_bind_null(stmt, 1);
    else
        sqlite3_bind_blob(stmt, 1, jpeg.constData(), int(jpeg.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 2, memberId);
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    return ok;
}

} // namespace tyke
