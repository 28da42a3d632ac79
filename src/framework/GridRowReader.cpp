/*
 * Runs a statement through the connection's row callback and collects keys, a limited page or
 * successive chunks, without holding a QVariant per cell. Callbacks end a pass early by returning
 * false.
 */
#include "framework/GridRowReader.h"

namespace tyke {

bool GridRowReader::readKeys(const QString &sql, const std::function<bool(qint64)> &keepGoing, QVector<qint64> &keys)
{
    keys.clear();
    bool stale = false;
    qint64 n = 0;
    const bool ok = m_conn.forEachRowView(sql, [&](const RowView &row) {
        // Checked every few thousand rows: cheap, and a new sort or filter stops an old scan.
        if ((++n & 4095) == 0 && keepGoing && !keepGoing(n)) {
            stale = true;
            return false;
        }
        keys.push_back(row.columnCount() > 0 ? row.integer(0) : 0);
        return true;
    });
    return ok && !stale;
}

bool GridRowReader::readRows(const QString &sql, int limit, QStringList *columns, GridRowBlock &rows)
{
    rows = GridRowBlock();
    // A limit of 0 succeeds without running the statement and leaves columns untouched.
    if (limit == 0)
        return true;
    return m_conn.forEachRowView(sql, [&](const RowView &row) {
        rows.append(row);
        if (rows.size() == 1 && limit > 0)
            rows.reserve(limit); // the first row has fixed the columns
        return limit < 0 || rows.size() < limit;
    }, columns);
}

bool GridRowReader::readChunks(const QString &sql, int chunkSize, QStringList *columns, const ChunkFn &onChunk)
{
    GridRowBlock chunk;
    bool stopped = false;
    const bool ok = m_conn.forEachRowView(sql, [&](const RowView &row) {
        chunk.append(row);
        if (chunk.size() >= chunkSize) {
            if (!onChunk(std::move(chunk))) {
                stopped = true;
                return false;
            }
            // The chunk was moved from, so a fresh block replaces it before the next append.
            chunk = GridRowBlock();
        }
        return true;
    }, columns);
    // Hands over the remainder: 250 rows in chunks of 100 arrive as 100, 100 and 50. After an
    // error or a stop the remainder is dropped.
    if (ok && !stopped && !chunk.isEmpty())
        return onChunk(std::move(chunk));
    return ok && !stopped;
}

} // namespace tyke
