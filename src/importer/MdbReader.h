// Access files (.mdb, .accdb) read with libmdb (mdbtools), read-only: the user
// tables, their columns and rows, values typed by the column's kind.
#pragma once
#include "importer/SourceReader.h"

#include <QByteArray>
#include <vector>

namespace tyke::importer {

class MdbReader : public SourceReader {
public:
    static std::unique_ptr<SourceReader> open(const QString &path, QString *error);
    ~MdbReader() override;

    QStringList tables() override { return m_tables; }
    bool openTable(const QString &table) override;
    bool next(SourceRow &row) override;
    double progress() const override;
    qint64 rowCountHint() const override { return m_rowCount; }

private:
    MdbReader() = default;
    void closeTable();

    void *m_mdb = nullptr;      // MdbHandle
    void *m_table = nullptr;    // MdbTableDef
    QStringList m_tables;
    std::vector<int> m_types;
    std::vector<QByteArray> m_buffers;
    std::vector<int> m_lengths;
    qint64 m_rowCount = 0;
    qint64 m_fetched = 0;
};

} // namespace tyke::importer
