#include "framework/GridRowReader.h"

namespace tyke {

GridRowReader::GridRowReader(Connection &borrowed) : m_conn(&borrowed) {}

GridRowReader::GridRowReader(std::unique_ptr<Connection> owned)
    : m_owned(std::move(owned)), m_conn(m_owned.get())
{
}

GridRowReader::~GridRowReader() = default;

QString GridRowReader::lastError() const
{
    return m_conn ? m_conn->lastError().message : QStringLiteral("no connection");
}

bool GridRowReader::readKeys(const QString &sql, const std::function<bool()> &isStale, QVector<qint64> &keys)
{
    keys.clear();
    if (!m_conn)
        return false;
    bool stale = false;
    int n = 0;
    const bool ok = m_conn->forEachRowView(sql, [&](const RowView &row) {
        // Checked every few thousand rows: cheap, and a new sort or filter stops an old scan.
        if ((++n & 4095) == 0 && isStale && isStale()) {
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
    if (!m_conn)
        return false;
    if (limit == 0)
        return true;
    return m_conn->forEachRowView(sql, [&](const RowView &row) {
        rows.append(row);
        if (rows.size() == 1 && limit > 0)
            rows.reserve(limit); // the first row has fixed the columns
        return limit < 0 || rows.size() < limit;
    }, columns);
}

bool GridRowReader::readChunks(const QString &sql, int chunkSize, QStringList *columns, const ChunkFn &onChunk)
{
    if (!m_conn)
        return false;
    GridRowBlock chunk;
    bool stopped = false;
    const bool ok = m_conn->forEachRowView(sql, [&](const RowView &row) {
        chunk.append(row);
        if (chunk.size() >= chunkSize) {
            if (!onChunk(std::move(chunk))) {
                stopped = true;
                return false;
            }
            chunk = GridRowBlock();
        }
        return true;
    }, columns);
    if (ok && !stopped && !chunk.isEmpty())
        return onChunk(std::move(chunk));
    return ok && !stopped;
}

} // namespace tyke
