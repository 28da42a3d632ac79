// Reads list rows for the list model: the ordered keys of a statement, one page of
// rows, or every row in chunks. Used on a worker thread with a connection of its
// own, or on the caller's thread borrowing the caller's connection.
#pragma once
#include "engine/Connection.h"
#include "framework/GridRowBlock.h"

#include <QList>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>

namespace tyke {

class GridRowReader {
public:
    // Borrows a connection owned elsewhere (same thread).
    explicit GridRowReader(Connection &borrowed);
    // Owns its connection (worker thread).
    explicit GridRowReader(std::unique_ptr<Connection> owned);
    ~GridRowReader();
    GridRowReader(const GridRowReader &) = delete;
    GridRowReader &operator=(const GridRowReader &) = delete;

    // Keys of the statement in order; stops early (false) when isStale says so.
    bool readKeys(const QString &sql, const std::function<bool()> &isStale, QVector<qint64> &keys);
    // At most limit rows (limit < 0: all); columns receives the result's names.
    bool readRows(const QString &sql, int limit, QStringList *columns, GridRowBlock &rows);
    // Every row, handed over in chunks; a chunk callback returning false stops.
    using ChunkFn = std::function<bool(GridRowBlock &&chunk)>;
    bool readChunks(const QString &sql, int chunkSize, QStringList *columns, const ChunkFn &onChunk);

    QString lastError() const;
    // Takes over a connection (the worker opens its own on its thread).
    void adopt(std::unique_ptr<Connection> connection)
    {
        m_owned = std::move(connection);
        m_conn = m_owned.get();
    }

private:
    std::unique_ptr<Connection> m_owned;
    Connection *m_conn;
};

} // namespace tyke
