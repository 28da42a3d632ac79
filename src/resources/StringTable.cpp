/*
 * Looks up texts by "Section/Key" in a hash built once, on the first call to Str, from the .ini
 * files under :/tykeshot/strings. The files are read in name order into the same hash, so a key
 * repeated later replaces the earlier text. The resources must be registered before that first
 * call.
 */
#include "resources/StringTable.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTextStream>

namespace tyke {

namespace {
// QSettings would read the file as Latin-1 escapes; a small reader keeps UTF-8 as it is.
void loadFile(const QString &path, QHash<QString, QString> &out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QString section = QStringLiteral("Text");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            section = t.mid(1, t.size() - 2);
            continue;
        }
        // Taken from the untrimmed line so that blanks around a value survive; the key is trimmed.
        // A line without '=' or starting with it is skipped.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1);
        value.replace(QLatin1String("\\n"), QLatin1String("\n")).replace(QLatin1String("\\r"), QLatin1String("\r"));
        out.insert(section + QLatin1Char('/') + line.left(eq).trimmed(), value);
    }
}

QHash<QString, QString> load()
{
    QHash<QString, QString> out;
    const QDir dir(QStringLiteral(":/tykeshot/strings"));
    for (const QString &name : dir.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name))
        loadFile(dir.filePath(name), out);
    return out;
}
} // namespace

QString Str(const QString &key)
{
    static const QHash<QString, QString> table = load();
    const QString full = key.contains(QLatin1Char('/')) ? key : QStringLiteral("Text/") + key;
    auto it = table.constFind(full);
    return it == table.constEnd() ? key : *it;
}

} // namespace tyke
