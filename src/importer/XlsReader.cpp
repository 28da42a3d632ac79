/*
 * Reads an .xls workbook in two stages through libfreexl. open() loads just the catalogue,
 * collects the sheet names and closes it again; the cells are loaded by the first openTable(),
 * whose handle then stays open until the destructor. openTable() must come before next(): it picks
 * the sheet, takes its size and consumes the header row, leaving m_next at the first data row.
 * Both go through readCell(), which turns a freexl cell into a SourceValue, and progress() is
 * worked out from the same m_next.
 */
#include "importer/XlsReader.h"

#include <QFile>
#include <freexl.h>

namespace tyke::importer {

namespace {
// Names the two causes a user can act on; other codes are shown as a number in the general
// message.
QString freexlError(int code)
{
    switch (code) {
    case FREEXL_BIFF_OBFUSCATED: return QStringLiteral("工作簿设置了密码，请先在 Excel 中取消密码。");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("内存不足，无法读取工作簿。");
    default: return QStringLiteral("不是有效的 Excel 97-2003 工作簿（错误 %1）。").arg(code);
    }
}
} // namespace

std::unique_ptr<SourceReader> XlsReader::open(const QString &path, QString *error)
{
    std::unique_ptr<XlsReader> r(new XlsReader);
    r->m_path = path;
    // The catalogue only: sheets are read when one is opened.
    const void *info = nullptr;
    const int rc = freexl_open_info(QFile::encodeName(path).constData(), &info);
    if (rc != FREEXL_OK) {
        freexl_close(info);
        if (error)
            *error = freexlError(rc);
        return nullptr;
    }
    unsigned count = 0, password = 0;
    freexl_get_info(info, FREEXL_BIFF_PASSWORD, &password);
    freexl_get_info(info, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned i = 0; i < count; ++i) {
        const char *name = nullptr;
        // The name is copied into a QString while info is still open, as the pointer belongs to
        // the workbook.
        if (freexl_get_worksheet_name(info, (unsigned short)i, &name) == FREEXL_OK && name)
            r->m_sheets << QString::fromUtf8(name);
    }
    freexl_close(info);
    // A workbook that opens but is marked as password protected is refused here, with the same
    // message as one freexl rejects outright.
    if (password == FREEXL_BIFF_OBFUSCATED) {
        if (error)
            *error = freexlError(FREEXL_BIFF_OBFUSCATED);
        return nullptr;
    }
    return r;
}

XlsReader::~XlsReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

// Can be called again for another sheet: the file is loaded once, and later calls only switch the
// active sheet and start over from its first row. The date system belongs to the workbook, so it
// is read once, with the handle.
bool XlsReader::openTable(const QString &table)
{
    clearError();
    m_fields.clear();
    const int index = int(m_sheets.indexOf(table));
    if (index < 0)
        return fail(QStringLiteral("工作簿中没有工作表 ") + table);
    if (!m_handle) {
        const int rc = freexl_open(QFile::encodeName(m_path).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            freexl_close(m_handle);
            m_handle = nullptr;
            return fail(freexlError(rc));
        }
        unsigned mode = 0;
        freexl_get_info(m_handle, FREEXL_BIFF_DATEMODE, &mode);
        m_1904 = mode == FREEXL_BIFF_DATEMODE_1904;
    }
    if (freexl_select_active_worksheet(m_handle, (unsigned short)index) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns) != FREEXL_OK)
        return fail(QStringLiteral("无法读取工作表 ") + table);
    // The header: the first row with anything in it.
    m_next = 0;
    // Blank rows above the header are skipped. With rows 0 and 1 blank and the names in row 2,
    // m_next ends at 3. A sheet with nothing in it still returns true, with no fields, and next()
    // then finds no rows.
    while (m_next < m_rows) {
        QStringList raw;
        bool any = false;
        for (unsigned short c = 0; c < m_columns; ++c) {
            SourceValue v;
            if (!readCell(m_next, c, &v))
                return false;
            any = any || v.kind != SourceValue::Empty;
            // Headings can be numbers or dates, such as a column headed 2009, and are turned into
            // text to serve as field names.
            raw << (v.kind == SourceValue::Number ? QString::number(v.number, 'g', 15)
                    : v.kind == SourceValue::DateTime ? v.dateTime.toString(QStringLiteral("yyyy-MM-dd"))
                                                      : v.text);
        }
        ++m_next;
        if (any) {
            setFields(raw);
            break;
        }
    }
    return true;
}

// Row and column count from 0, as freexl does; the message adds 1 so that it matches what Excel
// shows.
bool XlsReader::readCell(unsigned row, unsigned short column, SourceValue *value)
{
    FreeXL_CellValue cell;
    const int rc = freexl_get_cell_value(m_handle, row, column, &cell);
    if (rc != FREEXL_OK)
        return fail(QStringLiteral("第 %1 行第 %2 列无法读取（错误 %3）。").arg(row + 1).arg(column + 1).arg(rc));
    switch (cell.type) {
    // Whole numbers carry their decimal text along; doubles have none, so the converter works from
    // the number itself.
    case FREEXL_CELL_INT:
        *value = SourceValue::ofNumber(cell.value.int_value, QString::number(cell.value.int_value));
        break;
    case FREEXL_CELL_DOUBLE:
        *value = SourceValue::ofNumber(cell.value.double_value);
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        *value = SourceValue::ofText(QString::fromUtf8(cell.value.text_value));
        break;
    case FREEXL_CELL_DATE:
        *value = SourceValue::ofDate(QDateTime(QDate::fromString(QString::fromUtf8(cell.value.text_value), Qt::ISODate), QTime(0, 0)));
        break;
    case FREEXL_CELL_DATETIME:
        *value = SourceValue::ofDate(QDateTime::fromString(QString::fromUtf8(cell.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        break;
    // A time alone gets 1899-12-30, day zero of Jet's dates, so that it still forms a full date
    // and time.
    case FREEXL_CELL_TIME:
        *value = SourceValue::ofDate(QDateTime(QDate(1899, 12, 30), QTime::fromString(QString::fromUtf8(cell.value.text_value), QStringLiteral("HH:mm:ss"))));
        break;
    default:
        *value = SourceValue();
        break;
    }
    // A date Qt cannot parse is kept as the text freexl gave. Reading text_value is right here
    // because only the three date and time cases produce a DateTime, and all three use it.
    if (value->kind == SourceValue::DateTime && !value->dateTime.isValid())
        *value = SourceValue::ofText(QString::fromUtf8(cell.value.text_value));
    return true;
}

// Returns false at the end of the sheet, before any sheet was opened, and when a cell cannot be
// read; in the last case readCell has gone through fail().
bool XlsReader::next(SourceRow &row)
{
    if (!m_handle)
        return false;
    while (m_next < m_rows) {
        // Resets the row to one empty value per field, so nothing from the previous row remains
        // when the caller reuses it.
        row.assign(size_t(m_fields.size()), SourceValue());
        bool any = false;
        for (unsigned short c = 0; c < m_columns && c < m_fields.size(); ++c) {
            if (!readCell(m_next, c, &row[c]))
                return false;
            any = any || row[c].kind != SourceValue::Empty;
        }
        // Advanced before the test, so wholly blank rows are passed over and the next call starts
        // after the row returned.
        ++m_next;
        if (any)
            return true;
    }
    return false;
}

// Counts sheet rows, header and blank ones included; a sheet without rows is complete at once,
// which also avoids dividing by zero.
double XlsReader::progress() const { return m_rows ? double(m_next) / double(m_rows) : 1.0; }

} // namespace tyke::importer
