/*
 * Stores a list's column layout as a JSON object with a format tag and merges such a layout into a
 * live set of columns. read and apply build their result in a local list and assign it at the very
 * end, so the caller's list is unchanged when they return false.
 */
#include "framework/GridLayoutFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace tyke {

namespace {
// read refuses a file with any other tag, so changing this text would invalidate the layouts
// already saved.
const QLatin1String kFormat("TykeshotGridLayout");
}

QString GridLayoutFile::path(const QString &userDataDir, qint64 personnelId, const QString &table)
{
    QString dir = userDataDir;
    // An empty directory stays empty, which gives a relative path instead of one from the root.
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + QStringLiteral("Customizes/") + QString::number(personnelId) + QLatin1Char('/') + table + QStringLiteral(".DAT");
}

bool GridLayoutFile::read(const QString &file, QList<LayoutColumn> *columns)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toString() != kFormat || !o.value(QStringLiteral("columns")).isArray())
        return false;
    QList<LayoutColumn> out;
    for (const QJsonValue &v : o.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject c = v.toObject();
        LayoutColumn lc;
        lc.field = c.value(QStringLiteral("field")).toString();
        // A missing or non-numeric width becomes -1 and fails the check below, while a missing
        // visible counts as shown.
        lc.width = c.value(QStringLiteral("width")).toInt(-1);
        lc.visible = c.value(QStringLiteral("visible")).toBool(true);
        // One bad column rejects the whole file; widths from 0 to 5000 pass.
        if (lc.field.isEmpty() || lc.width < 0 || lc.width > 5000)
            return false;
        out.push_back(lc);
    }
    if (out.isEmpty())
        return false;
    *columns = out;
    return true;
}

bool GridLayoutFile::write(const QString &file, const QList<LayoutColumn> &columns)
{
    // QSaveFile does not create folders, so a person's first saved layout needs this.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QJsonArray arr;
    for (const LayoutColumn &c : columns)
        arr.append(QJsonObject{{QStringLiteral("field"), c.field}, {QStringLiteral("width"), c.width},
                               {QStringLiteral("visible"), c.visible}});
    const QJsonObject o{{QStringLiteral("format"), kFormat}, {QStringLiteral("version"), 1}, {QStringLiteral("columns"), arr}};
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(o).toJson());
    // The target is replaced here, and a failed write above makes commit return false as well.
    return f.commit();
}

bool GridLayoutFile::apply(const QList<LayoutColumn> &stored, GridColumns *columns)
{
    GridColumns out;
    // Each list column can be taken once: if two are named A, two stored entries A take them in
    // list order and a third makes apply fail.
    QList<bool> used(columns->size(), false);
    for (const LayoutColumn &lc : stored) {
        int found = -1;
        for (int i = 0; i < columns->size() && found < 0; ++i)
            if (!used[i] && (*columns)[i].field.compare(lc.field, Qt::CaseInsensitive) == 0)
                found = i;
        if (found < 0)
            return false;
        used[found] = true;
        GridColumn c = (*columns)[found];
        c.width = lc.width;
        c.visible = lc.visible;
        out.push_back(c);
    }
    // Columns the layout does not mention, such as ones added since it was saved, keep their own
    // width and visibility.
    for (int i = 0; i < columns->size(); ++i)
        if (!used[i])
            out.push_back((*columns)[i]);
    *columns = out;
    return true;
}

} // namespace tyke
