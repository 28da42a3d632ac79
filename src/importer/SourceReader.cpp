/*
 * Picks the reader class that opens a source file, and tidies header rows into field names that
 * are neither blank nor repeated. setFields() stores such a tidied list for a reader.
 */
#include "importer/SourceReader.h"

#include "importer/CsvReader.h"
#include "importer/MdbReader.h"
#include "importer/XlsReader.h"
#include "importer/XlsxReader.h"

#include <QFileInfo>
#include <QSet>

namespace tyke::importer {

QStringList normaliseFieldNames(const QStringList &raw)
{
    QStringList out;
    QSet<QString> seen;
    for (int i = 0; i < raw.size(); ++i) {
        QString name = raw[i].simplified();
        if (name.isEmpty())
            name = QStringLiteral("F") + QString::number(i + 1);
        // Names are compared in lower case: "Tel", "tel", "Tel" come out as "Tel", "tel1", "Tel2",
        // the counter passing over numbers already taken.
        if (seen.contains(name.toLower())) {
            int n = 1;
            while (seen.contains((name + QString::number(n)).toLower()))
                ++n;
            name += QString::number(n);
        }
        seen.insert(name.toLower());
        out << name;
    }
    return out;
}

bool isGeneratedFieldName(const QString &name, int column)
{
    // column counts from 0, so column 2 matches "F3".
    return name == QStringLiteral("F") + QString::number(column + 1);
}

void SourceReader::setFields(const QStringList &raw) { m_fields = normaliseFieldNames(raw); }

std::unique_ptr<SourceReader> openSource(SourceKind kind, const QString &path, QString *error)
{
    // Checked before a reader is chosen, so a missing path or a folder gives the same message for
    // each kind.
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("找不到文件：") + path;
        return nullptr;
    }
    std::unique_ptr<SourceReader> r;
    switch (kind) {
    case SourceKind::Excel: r = XlsReader::open(path, error); break;
    case SourceKind::Excel2007: r = XlsxReader::open(path, error); break;
    case SourceKind::Access:
    case SourceKind::Access2007: r = MdbReader::open(path, error); break;
    case SourceKind::Csv: r = CsvReader::open(path, error); break;
    }
    return r;
}

} // namespace tyke::importer
