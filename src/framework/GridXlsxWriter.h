// Writes list rows into an Excel workbook (.xlsx) one row at a time, holding
// little in memory (a million rows go straight to the file). The workbook is
// written beside the target and moved into place by finish(), so a failure or
// a cancelled export leaves no half file.
#pragma once
#include "engine/ColumnKind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace tyke {

class GridXlsxWriter {
public:
    GridXlsxWriter() = default;
    ~GridXlsxWriter();
    GridXlsxWriter(const GridXlsxWriter &) = delete;
    GridXlsxWriter &operator=(const GridXlsxWriter &) = delete;

    bool open(const QString &file, const QString &sheetCaption, const QStringList &captions, const QList<ColumnKind> &kinds,
              const QList<int> &widths, QString *error = nullptr);
    void writeRow(const QVector<QVariant> &row);
    bool finish(QString *error = nullptr);

    // Rows per sheet below the caption line; more go on to a further sheet.
    static constexpr int kSheetRows = 1048575;

private:
    void startSheet();

    lxw_workbook *m_wb = nullptr;
    lxw_worksheet *m_ws = nullptr;
    lxw_format *m_head = nullptr, *m_date = nullptr, *m_dateTime = nullptr, *m_money = nullptr;
    QString m_file, m_temp, m_sheet;
    QStringList m_captions;
    QList<ColumnKind> m_kinds;
    QList<int> m_widths;
    int m_sheets = 0;
    int m_row = 0; // rows written on the current sheet
};

} // namespace tyke
