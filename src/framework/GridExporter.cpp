#include "framework/GridExporter.h"

#include "engine/Money.h"
#include "framework/GridListModel.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>

namespace tyke {

QString GridExporter::proposedName(const QString &caption, const QDateTime &now)
{
    return caption + now.toString(QStringLiteral("yyyyMMddHH"));
}

bool GridExporter::writeXlsx(const QString &file, const QString &sheetCaption, const GridSnapshot &s, QString *error)
{
    const QString temp = file + QStringLiteral(".writing");
    QFile::remove(temp);
    const QByteArray tempName = QFile::encodeName(temp);
    lxw_workbook *wb = workbook_new(tempName.constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("cannot create ") + temp;
        return false;
    }
    // Sheet names are limited to 31 characters and a few signs.
    QString sheet = sheetCaption;
    for (const QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        sheet.remove(bad);
    sheet = sheet.left(31);
    const QByteArray sheetName = sheet.toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheet.isEmpty() ? nullptr : sheetName.constData());
    lxw_format *head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_bg_color(head, 0xDDE6F0);
    format_set_border(head, LXW_BORDER_THIN);
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm");
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");

    for (int c = 0; c < s.captions.size(); ++c) {
        const QByteArray t = s.captions[c].toUtf8();
        worksheet_write_string(ws, 0, lxw_col_t(c), t.constData(), head);
        const int px = c < s.widths.size() ? s.widths[c] : 100;
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(6.0, px / 7.0), nullptr);
    }
    for (int r = 0; r < s.rows.size(); ++r) {
        const auto &row = s.rows[r];
        const lxw_row_t xr = lxw_row_t(r + 1);
        for (int c = 0; c < row.size(); ++c) {
            const QVariant &v = row[c];
            const ColumnKind kind = c < s.kinds.size() ? s.kinds[c] : ColumnKind::Unknown;
            const lxw_col_t xc = lxw_col_t(c);
            if (!v.isValid() || v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::QDateTime: {
                const QDateTime t = v.toDateTime();
                lxw_datetime dt{t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                                double(t.time().second())};
                worksheet_write_datetime(ws, xr, xc, &dt, t.time() == QTime(0, 0) ? date : dateTime);
                break;
            }
            case QMetaType::Double:
            case QMetaType::LongLong:
            case QMetaType::Int:
                if (kind == ColumnKind::Flag) {
                    const QByteArray t = GridListModel::displayText(v, kind).toUtf8();
                    worksheet_write_string(ws, xr, xc, t.constData(), nullptr);
                } else {
                    worksheet_write_number(ws, xr, xc, v.toDouble(), kind == ColumnKind::Money ? money : nullptr);
                }
                break;
            case QMetaType::QByteArray:
                break;
            default: {
                const QByteArray t = v.toString().toUtf8();
                worksheet_write_string(ws, xr, xc, t.constData(), nullptr);
            }
            }
        }
    }
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(rc));
        QFile::remove(temp);
        return false;
    }
    QFile::remove(file);
    if (!QFile::rename(temp, file)) {
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("cannot replace ") + file;
        return false;
    }
    return true;
}

} // namespace tyke
