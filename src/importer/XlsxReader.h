// .xlsx workbooks read as they stream out of the zip: shared and inline strings,
// numbers, booleans, and dates told by the cell's number format (1900 or 1904 system).
#pragma once
#include "importer/SourceReader.h"

#include <QHash>
#include <QXmlStreamReader>

struct zip;
struct zip_file;

namespace tyke::importer {

class XlsxReader : public SourceReader {
public:
    static std::unique_ptr<SourceReader> open(const QString &path, QString *error);
    ~XlsxReader() override;

    QStringList tables() override;
    bool openTable(const QString &table) override;
    bool next(SourceRow &row) override;
    double progress() const override;
    qint64 rowCountHint() const override { return m_rowHint; }
    bool uses1904Dates() const override { return m_1904; }

    // A number format is a date or time format (built-in id or format text).
    static bool isDateFormat(int numFmtId, const QString &formatCode);

private:
    XlsxReader() = default;
    bool readEntry(const QString &name, QByteArray *out);
    bool loadWorkbook(QString *error);
    bool loadStyles();
    bool loadSharedStrings();
    void closeSheet();
    bool feed();
    // Reads the next <row> into cells (column -> value); false at the end or on error.
    bool readRow(QHash<int, SourceValue> &cells, int *maxColumn);
    SourceValue cellValue(const QString &type, int style, const QString &v, const QString &inlineText) const;

    struct zip *m_zip = nullptr;
    struct zip_file *m_sheet = nullptr;
    QXmlStreamReader m_xml;
    QByteArray m_buffer;
    qint64 m_sheetSize = 0;
    qint64 m_sheetRead = 0;
    bool m_sheetEnded = false;
    qint64 m_rowHint = -1;
    int m_dimensionColumns = 0;
    bool m_1904 = false;
    QStringList m_sheetNames;
    QStringList m_sheetPaths;
    QStringList m_shared;
    std::vector<bool> m_dateStyles;   // by cell style (xf) index
    bool m_stylesLoaded = false;
    bool m_sharedLoaded = false;
    QString m_sharedPath = QStringLiteral("xl/sharedStrings.xml");
    QString m_stylesPath = QStringLiteral("xl/styles.xml");
};

} // namespace tyke::importer
