/*
 * Streams rows into an .xlsx file through libxlsxwriter. The order of calls is open(), writeRow()
 * for each row, then finish(), which moves the temporary file to the target name. A non-null m_wb
 * marks an open workbook: writeRow() and finish() do nothing without one, and the destructor uses
 * it to discard an export that was never finished.
 */
#include "framework/GridXlsxWriter.h"

#include "framework/GridListModel.h"

#include <QDateTime>
#include <QFile>
#include <xlsxwriter.h>

namespace tyke {

GridXlsxWriter::~GridXlsxWriter()
{
    if (m_wb) {
        // Closing is needed even for a discarded export, as it frees the workbook and its formats;
        // the file it leaves is then removed.
        workbook_close(m_wb);
        QFile::remove(m_temp);
    }
}

bool GridXlsxWriter::open(const QString &file, const QString &sheetCaption, const QStringList &captions,
                          const QList<ColumnKind> &kinds, const QList<int> &widths, QString *error)
{
    m_file = file;
    m_temp = file + QStringLiteral(".writing");
    QFile::remove(m_temp);
    const QByteArray tempName = QFile::encodeName(m_temp);
    // Rows are written in order and flushed as they go.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    m_wb = workbook_new_opt(tempName.constData(), &options);
    if (!m_wb) {
        if (error)
            *error = QStringLiteral("cannot create ") + m_temp;
        return false;
    }
    // Sheet names are limited to 31 characters and a few signs.
    m_sheet = sheetCaption;
    for (const QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        m_sheet.remove(bad);
    m_captions = captions;
    m_kinds = kinds;
    m_widths = widths;
    // The formats belong to the workbook and are freed with it. They must exist before
    // startSheet(), which uses the caption format.
    m_head = workbook_add_format(m_wb);
    format_set_bold(m_head);
    format_set_bg_color(m_head, 0xDDE6F0);
    format_set_border(m_head, LXW_BORDER_THIN);
    m_date = workbook_add_format(m_wb);
    format_set_num_format(m_date, "yyyy-mm-dd");
    m_dateTime = workbook_add_format(m_wb);
    format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm");
    m_money = workbook_add_format(m_wb);
    format_set_num_format(m_money, "#,##0.00");
    startSheet();
    return true;
}

void GridXlsxWriter::startSheet()
{
    ++m_sheets;
    // Further sheets cut the caption to 25 characters to make room for the number: 25 plus " (2)"
    // is 29, and three digits still fit the 31 allowed.
    const QString name = m_sheets == 1 ? m_sheet.left(31) : m_sheet.left(25) + QStringLiteral(" (%1)").arg(m_sheets);
    const QByteArray sheetName = name.toUtf8();
    m_ws = workbook_add_worksheet(m_wb, name.isEmpty() ? nullptr : sheetName.constData());
    // Column widths come before any row in this mode.
    for (int c = 0; c < m_captions.size(); ++c) {
        // Turns screen pixels into Excel's character widths: 140 px give 20, while 30 px would
        // give about 4.3 and are raised to 6.
        const int px = c < m_widths.size() ? m_widths[c] : 100;
        worksheet_set_column(m_ws, lxw_col_t(c), lxw_col_t(c), std::max(6.0, px / 7.0), nullptr);
    }
    for (int c = 0; c < m_captions.size(); ++c) {
        const QByteArray t = m_captions[c].toUtf8();
        worksheet_write_string(m_ws, 0, lxw_col_t(c), t.constData(), m_head);
    }
    // The captions occupy row 0, so the first data row is written at index 1.
    m_row = 0;
}

void GridXlsxWriter::writeRow(const QVector<QVariant> &row)
{
    if (!m_wb)
        return;
    // Excel allows 1048576 rows per sheet, which is the caption row plus kSheetRows.
    if (m_row >= kSheetRows)
        startSheet();
    const lxw_row_t xr = lxw_row_t(++m_row);
    for (int c = 0; c < row.size(); ++c) {
        const QVariant &v = row[c];
        const ColumnKind kind = c < m_kinds.size() ? m_kinds[c] : ColumnKind::Unknown;
        const lxw_col_t xc = lxw_col_t(c);
        // A null value writes nothing, but the column index still advances, so later values stay
        // under their captions.
        if (!v.isValid() || v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::QDateTime: {
            const QDateTime t = v.toDateTime();
            lxw_datetime dt{t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                            double(t.time().second())};
            // A time of exactly midnight is shown as a plain date.
            worksheet_write_datetime(m_ws, xr, xc, &dt, t.time() == QTime(0, 0) ? m_date : m_dateTime);
            break;
        }
        case QMetaType::Double:
        case QMetaType::LongLong:
        case QMetaType::Int:
            if (kind == ColumnKind::Flag) {
                const QByteArray t = GridListModel::displayText(v, kind).toUtf8();
                worksheet_write_string(m_ws, xr, xc, t.constData(), nullptr);
            } else {
                worksheet_write_number(m_ws, xr, xc, v.toDouble(), kind == ColumnKind::Money ? m_money : nullptr);
            }
            break;
        case QMetaType::QByteArray:
            break;
        default: {
            const QByteArray t = v.toString().toUtf8();
            worksheet_write_string(m_ws, xr, xc, t.constData(), nullptr);
        }
        }
    }
}

bool GridXlsxWriter::finish(QString *error)
{
    if (!m_wb)
        return false;
    const lxw_error rc = workbook_close(m_wb);
    // workbook_close() frees the workbook even when it reports an error, so the pointer is cleared
    // before the result is checked; otherwise the destructor would close it again.
    m_wb = nullptr;
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(rc));
        QFile::remove(m_temp);
        return false;
    }
    // QFile::rename() does not overwrite an existing file, so the target has to be out of the way
    // first.
    QFile::remove(m_file);
    if (!QFile::rename(m_temp, m_file)) {
        QFile::remove(m_temp);
        if (error)
            *error = QStringLiteral("cannot replace ") + m_file;
        return false;
    }
    return true;
}

} // namespace tyke
