// The visible columns and chosen rows of a list, as export, print and copy take them.
#pragma once
#include "engine/ColumnKind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace tyke {

struct GridSnapshot {
    QStringList captions;
    QList<ColumnKind> kinds;
    QList<int> widths; // pixels on screen
    QVector<QVector<QVariant>> rows;

    // Tab-separated text, one line per row (the clipboard form).
    QString toTabText(bool withCaptions) const;
};

} // namespace tyke
