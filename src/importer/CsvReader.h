// Comma-separated text as studios export it from everything: UTF-8 (with or
// without a byte-order mark) or GBK, told apart by whether the bytes are valid UTF-8.
#pragma once
#include "importer/SourceReader.h"

namespace tyke::importer {

class CsvReader : public SourceReader {
public:
    static std::unique_ptr<SourceReader> open(const QString &path, QString *error);

    QStringList tables() override { return {m_table}; }
    bool openTable(const QString &table) override;
    bool next(SourceRow &row) override;
    double progress() const override { return m_text.isEmpty() ? 1.0 : double(m_pos) / double(m_text.size()); }
    qint64 rowCountHint() const override { return m_rowHint; }

    // The text of a file's bytes, and which encoding it was ("UTF-8" or "GBK").
    static QString decode(const QByteArray &bytes, QString *encoding = nullptr);

private:
    CsvReader() = default;
    // The next record's fields; false at the end.
    bool readRecord(QStringList &fields);
    static bool hasValue(const QStringList &record, bool ignoreSpaces);

    QString m_table;
    QString m_text;
    qsizetype m_pos = 0;
    QChar m_separator = QLatin1Char(',');
    qint64 m_rowHint = -1;
};

} // namespace tyke::importer
