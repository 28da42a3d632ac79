/*
 * Reads a picture file into bytes and stores them in the Photo column of one U_Member row.
 * writeMemberPhoto picks the route by connection: a server connection gets a complete statement
 * with the bytes as hex text, a local SQLite handle gets a prepared statement with bound values.
 * On both routes empty bytes store NULL. Since photoBytesFromFile also returns empty bytes on
 * failure, a caller must check for that before writing, or the stored photo is cleared.
 */
#include "members/MemberPhotoStore.h"

#include "engine/Connection.h"
#include "engine/PgConnection.h"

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

namespace {
// Statements carry no binary values, so on a server the picture goes as a
// bytea literal in hex (only hex digits: nothing in it can end the literal).
bool writeMemberPhotoOnServer(PgConnection &pg, qint64 memberId, const QByteArray &jpeg)
{
    auto quoted = [&](const char *name) {
        // A double quote inside a name is doubled so that it cannot end the quoted identifier.
        return QLatin1Char('"') + pg.canonicalName(QLatin1String(name)).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    };
    const QString value = jpeg.isEmpty() ? QStringLiteral("NULL")
                                         : QStringLiteral("'\\x") + QString::fromLatin1(jpeg.toHex()) + QStringLiteral("'::bytea");
    return pg.executeNative(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = %5")
                                .arg(quoted("U_Member"), quoted("Photo"), value, quoted("ID"))
                                .arg(memberId));
}
} // namespace

bool writeMemberPhoto(Connection &connection, qint64 memberId, const QByteArray &jpeg)
{
    if (PgConnection *pg = connection.serverConnection())
        return writeMemberPhotoOnServer(*pg, memberId, jpeg);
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
    // An UPDATE that matches no row also ends in SQLITE_DONE, so true does not prove that the
    // member exists.
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    return ok;
}

} // namespace tyke
