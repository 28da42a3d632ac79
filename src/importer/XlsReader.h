// .xls workbooks (Excel 97-2003) read with libfreexl: numbers, text in any code
// page, and dates as the workbook's own formats and date system mark them.
#pragma once
#include "importer/SourceReader.h"

namespace tyke::importer {

class XlsReader : public SourceReader {
public:
    static std::unique_ptr<SourceReader> open(const QString &path, QString *error);
    ~XlsReader() override;

    QStringList tables() override { return m_sheets; }
    bool openTable(const QString &table) override;
    bool next(SourceRow &row) override;
    double progress() const override;
    qint64 rowCountHint() const override { return m_rows > 0 ? m_rows - 1 : 0; }
    bool uses1904Dates() const override { return m_1904; }

private:
    XlsReader() = default;
    bool readCell(unsigned row, unsigned short column, SourceValue *value);

    QString m_path;
    const void *m_handle = nullptr;
    QStringList m_sheets;
    unsigned m_rows = 0;
    unsigned short m_columns = 0;
    unsigned m_next = 0;
    bool m_1904 = false;
};

} // namespace tyke::importer
