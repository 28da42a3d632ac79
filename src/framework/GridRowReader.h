// Reads list rows for the list model on whatever thread runs its reads: the
// ordered keys of a statement, one page of rows, or every row in chunks.
#pragma once
#include "engine/Connection.h"
#include "framework/GridRowBlock.h"

#include <QStringList>
#include <QVector>
#include <functional>

namespace tyke {

class GridRowReader {
public:
    explicit GridRowReader(Connection &connection) : m_conn(connection) {}

    // Keys of the statement in order. keepGoing is asked every few thousand rows
    // with the count so far; false stops the scan (and the result is false).
    bool readKeys(const QString &sql, const std::function<bool(qint64 rowsRead)> &keepGoing, QVector<qint64> &keys);
    // At most limit rows (limit < 0: all); columns receives the result's names.
    bool readRows(const QString &sql, int limit, QStringList *columns, GridRowBlock &rows);
    // Every row, handed over in chunks; a chunk callback returning false stops.
    using ChunkFn = std::function<bool(GridRowBlock &&chunk)>;
    bool readChunks(const QString &sql, int chunkSize, QStringList *columns, const ChunkFn &onChunk);

    QString lastError() const { return m_conn.lastError().message; }

private:
    Connection &m_conn;
};

} // namespace tyke
