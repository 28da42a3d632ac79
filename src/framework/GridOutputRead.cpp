/*
 * Collects output rows either from one whole statement, chunk by chunk, or from key batches put
 * back into list order. Both ways pick the wanted fields by name and hand each row to one
 * function, which passes it to the sink or stores it in the result. Progress and cancelling are
 * handled between chunks or batches, and the outcome is settled at the end.
 */
#include "framework/GridOutputRead.h"

#include "engine/Connection.h"
#include "framework/GridRowReader.h"

#include <QHash>

namespace tyke {

namespace {
// Names are matched without regard to case: with columns ID, Name, id the field "id" gives 0, and
// a field the result lacks gives -1.
QVector<int> fieldIndexes(const QStringList &resultColumns, const QStringList &fields)
{
    QHash<QString, int> index;
    for (int i = int(resultColumns.size()) - 1; i >= 0; --i)
        index.insert(resultColumns[i].toCaseFolded(), i); // the first of equal names wins
    QVector<int> out;
    for (const QString &f : fields)
        out << index.value(f.toCaseFolded(), -1);
    return out;
}

// A missing column becomes an empty value, so each row stays as wide as the list of fields.
QVector<QVariant> rowOf(const GridRowBlock &block, int row, const QVector<int> &take)
{
    QVector<QVariant> out;
    out.reserve(take.size());
    for (int c : take)
        out << (c >= 0 ? block.value(row, c) : QVariant());
    return out;
}
} // namespace

GridOutputRead::Result GridOutputRead::run(Connection &c, const ReadControl &control) const
{
    Result r;
    bool sinkStopped = false;
    auto put = [&](QVector<QVariant> &&row) {
        // Counted before the sink is asked, so a row it refuses is included.
        ++r.count;
        if (sink) {
            if (!sink(row))
                sinkStopped = true;
        } else {
            r.rows.push_back(std::move(row));
        }
    };
    GridRowReader reader(c);
    qint64 done = 0;
    if (!statement.isEmpty()) {
        QStringList columns;
        QVector<int> take;
        r.ok = reader.readChunks(statement, 2000, &columns, [&](GridRowBlock &&chunk) {
            // The column positions are worked out with the first chunk and kept for the later
            // ones.
            if (take.isEmpty())
                take = fieldIndexes(columns, fields);
            for (int i = 0; i < chunk.size() && !sinkStopped; ++i)
                put(rowOf(chunk, i, take));
            done += chunk.size();
            control.progress(done, expectedRows);
            return !control.cancelled() && !sinkStopped;
        });
    } else {
        r.ok = true;
        if (!sink)
            r.rows.reserve(keys.size());
        // With 1200 keys the batches start at 0, 500 and 1000, the last holding 200; b picks the
        // statement belonging to each.
        for (int from = 0, b = 0; r.ok && !sinkStopped && from < keys.size(); from += kKeyBatch, ++b) {
            const QVector<qint64> batch(keys.begin() + from, keys.begin() + std::min<int>(from + kKeyBatch, int(keys.size())));
            QStringList columns;
            GridRowBlock rows;
            r.ok = b < batchStatements.size() && reader.readRows(batchStatements[b], -1, &columns, rows);
            if (!r.ok)
                break;
            const QVector<int> take = fieldIndexes(columns, fields);
            const int keyCol = fieldIndexes(columns, {keyField}).value(0, -1);
            // The statement may return its rows in any order, so they are looked up by key while
            // the batch is walked in list order.
            QHash<qint64, int> at;
            for (int i = 0; i < rows.size(); ++i)
                at.insert(keyCol >= 0 ? rows.integer(i, keyCol) : i, i);
            // In list order; a row deleted meanwhile is left out.
            for (qint64 k : batch) {
                const auto it = at.constFind(k);
                if (it != at.cend() && !sinkStopped)
                    put(rowOf(rows, *it, take));
            }
            // Counts the keys asked for, so rows deleted meanwhile don't hold the progress back.
            done += batch.size();
            control.progress(done, expectedRows);
            if (control.cancelled())
                break;
        }
    }
    // Cancelling takes precedence over a refusing sink or a failed read: no error text is set, and
    // the rows collected so far are discarded.
    r.cancelled = control.cancelled();
    if (sinkStopped && !r.cancelled) {
        r.ok = false;
        r.error = QStringLiteral("the rows could not be written");
    } else if (!r.ok && !r.cancelled) {
        r.error = c.lastError().message;
    }
    if (r.cancelled)
        r.rows.clear();
    return r;
}

} // namespace tyke
