// Writes a list snapshot as an Excel workbook (.xlsx).
#pragma once
#include "framework/GridSnapshot.h"

namespace tyke {

class GridExporter {
public:
    // Written beside the target and moved into place, so a failure leaves no half file.
    static bool writeXlsx(const QString &file, const QString &sheetCaption, const GridSnapshot &snapshot,
                          QString *error = nullptr);
    // The proposed file name: caption followed by the time as yyyymmddhh.
    static QString proposedName(const QString &caption, const QDateTime &now);
};

} // namespace tyke
