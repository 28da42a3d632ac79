// The kinds of file the wizard imports from, with their captions and file filters.
#pragma once
#include <QString>
#include <QVector>

namespace tyke::importer {

enum class SourceKind { Excel, Excel2007, Access, Access2007, Csv };

struct SourceKindInfo {
    SourceKind kind;
    QString caption;   // "MS Excel"
    QString pattern;   // "*.xls"
};

const QVector<SourceKindInfo> &sourceKinds();
const SourceKindInfo &sourceKindInfo(SourceKind kind);
// The open dialog's filter: caption + " (*.xls)" as Qt writes filters.
QString sourceFilter(SourceKind kind);
// The kind a file name's extension names; false when none does.
bool sourceKindOfFile(const QString &path, SourceKind *kind);

} // namespace tyke::importer
