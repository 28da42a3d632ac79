// A person's saved layout of one list (column order, widths, visibility), kept
// as UserDataDir/Customizes/<person>/<table>.DAT and written atomically.
#pragma once
#include "framework/GridColumn.h"

#include <QList>
#include <QString>

namespace tyke {

struct LayoutColumn {
    QString field;
    int width = 100;
    bool visible = true;
};

class GridLayoutFile {
public:
    static QString path(const QString &userDataDir, qint64 personnelId, const QString &table);

    // The stored columns in display order; false when the file cannot be read or
    // is not a layout of ours.
    static bool read(const QString &file, QList<LayoutColumn> *columns);
    static bool write(const QString &file, const QList<LayoutColumn> &columns);

    // Applies a stored layout to the list's columns: the stored ones first in
    // their order, with their widths and visibility, any others after them.
    // False (columns untouched) when the layout names a column the list lacks.
    static bool apply(const QList<LayoutColumn> &stored, GridColumns *columns);
};

} // namespace tyke
