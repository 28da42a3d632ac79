/*
 * Serves the result of a statement to a table view while reading it in steps through a background
 * reader. reload reads the first screen; acceptFirstScreen shows it and, if it is full, queues
 * requestRest, which reads the keys of a keyed list or the remaining rows of any other. A keyed
 * list then fetches pages of rows by key when data misses them and holds at most kMaxPages, while
 * an unkeyed one keeps its rows in m_allRows. m_reloadPending and m_complete tell which step the
 * list is in, and page requests wait for both to settle.
 */
#include "framework/GridListModel.h"

#include "engine/PgConnection.h"

#include "engine/Money.h"
#include "engine/SqlText.h"

#include <QDateTime>
#include <algorithm>
#include <optional>

namespace tyke {

namespace {

// Joins the keys from position from up to, but not including, position to: 5, 8 and 13 become
// 5,8,13.
QString keysText(const QVector<qint64> &keys, int from, int to)
{
    QString s;
    s.reserve((to - from) * 8);
    for (int i = from; i < to; ++i) {
        if (i > from)
            s += QLatin1Char(',');
        s += QString::number(keys[i]);
    }
    return s;
}

// Compares the whole text apart from case and outer blanks, so an order such as "ID DESC" does not
// count as the key "ID".
bool sameOrderKey(const QString &order, const QString &key)
{
    return order.trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

// The results a read hands back to the window's thread.
struct GridListModel::FirstScreen {
    bool ok = false;
    QString error;
    QStringList columns;
    GridRowBlock rows;
};
struct GridListModel::Keys {
    bool ok = false;
    QString error;
    QVector<qint64> keys;
};
struct GridListModel::Rest {
    bool ok = false;
    QString error;
    GridRowBlock rows;
};

namespace {
// Emits busyChanged when a change of state turns the list busy or idle.
class BusyWatch {
public:
    // The state is taken here and compared at the end of the scope, so a watch has to stand before
    // the first line that changes it. Early returns are covered as well.
    BusyWatch(GridListModel &m, std::function<void(bool)> emitFn) : m_m(m), m_emit(std::move(emitFn)), m_was(m.isBusy()) {}
    ~BusyWatch()
    {
        if (m_m.isBusy() != m_was)
            m_emit(m_m.isBusy());
    }

private:
    GridListModel &m_m;
    std::function<void(bool)> m_emit;
    bool m_was;
};
} // namespace

GridListModel::GridListModel(Connection &connection, QObject *parent)
    : QAbstractTableModel(parent), m_reads(std::make_unique<BackgroundReader>(connection))
{
    // The reads below report 0 as their second number, so just the count reached is passed on.
    connect(m_reads.get(), &BackgroundReader::progressed, this, [this](qint64 done, qint64) { emit progressed(done); });
}

GridListModel::~GridListModel()
{
    // Nothing may arrive for a model that is going: the reader stops its thread first.
    m_reads.reset();
}

// Gives a function that opens a further connection to the same database, or an empty one where
// that is impossible. The function holds copies of the server or path, the schema and the clock
// time, so it does not depend on the connection passed in.
GridListModel::ConnectionFactory GridListModel::sameFileReader(Connection &connection, const SchemaDefinition &schema)
{
    // A pinned clock (tests, benchmarks) must give the worker the same NOW().
    const std::optional<QDateTime> fixed = connection.clock().isFixed()
        ? std::optional<QDateTime>(connection.clock().now()) : std::nullopt;
    if (const PgServer *server = connection.server()) {
        return [where = *server, schema, fixed]() -> std::unique_ptr<Connection> {
            auto c = Connection::openServer(where, schema);
            if (c && fixed)
                c->clock().setFixed(*fixed);
            return c;
        };
    }
    const QString path = connection.path();
    // Opening :memory: a second time would give a new, empty database, so such paths yield no
    // factory.
    if (path.isEmpty() || path == QLatin1String(":memory:") || path.startsWith(QLatin1String("file::memory")))
        return {};
    return [path, schema, fixed]() -> std::unique_ptr<Connection> {
        auto c = Connection::open(path, schema);
        if (c && fixed)
            c->clock().setFixed(*fixed);
        return c;
    };
}

bool GridListModel::readsOffThread() const
{
    return m_reads->runsOffThread();
}

void GridListModel::setColumns(const GridColumns &columns)
{
    beginResetModel();
    m_columns = columns;
    // Without given columns the model has none until the next first screen arrives, which makes
    // them from the result.
    m_columnsFromResult = columns.isEmpty();
    if (!m_columnsFromResult)
        resolveColumns();
    endResetModel();
}

// Rebuilds both look-ups: from the case-folded name to its place in the result, and from each list
// column to that place, or -1 if the result lacks it. The loop runs backwards so that lower places
// overwrite higher ones: for ID, Name, id the name "id" leads to 0. It must run again whenever
// m_columns or m_resultColumns changes.
void GridListModel::resolveColumns()
{
    m_resultIndex.clear();
    for (int i = int(m_resultColumns.size()) - 1; i >= 0; --i)
        m_resultIndex.insert(m_resultColumns[i].toCaseFolded(), i); // the first of equal names wins
    if (m_columnsFromResult) {
        m_columns.clear();
        for (const QString &c : m_resultColumns) {
            GridColumn col;
            col.field = c;
            col.caption = c;
            m_columns.push_back(col);
        }
    }
    m_columnIndex.resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        m_columnIndex[i] = resultColumnIndex(m_columns[i].field);
}

int GridListModel::resultColumnIndex(const QString &field) const
{
    return m_resultIndex.value(field.toCaseFolded(), -1);
}

// Each filter adds a further AND, so the query's source must already end in a WHERE condition. A
// filter ab on a field Name without a filterExpression becomes AND ([Name] LIKE ...) with %ab% as
// the quoted pattern.
QString GridListModel::filterCondition() const
{
    QString s;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        // Filters are kept by column index, so one left from a wider set of columns is passed over
        // here.
        if (it.key() < 0 || it.key() >= m_columns.size() || it.value().isEmpty())
            continue;
        const GridColumn &c = m_columns[it.key()];
        const QString expr = c.filterExpression.isEmpty() ? QLatin1Char('[') + c.field + QLatin1Char(']') : c.filterExpression;
        // The text goes through likeLiteral before the outer % signs are added, as those must keep
        // their meaning as wildcards; quoting comes last, around the finished pattern.
        s += QStringLiteral(" AND (") + expr + QStringLiteral(" LIKE ")
            + sql::quote(QLatin1Char('%') + sql::likeLiteral(it.value()) + QLatin1Char('%')) + QStringLiteral(") ");
    }
    return s;
}

QString GridListModel::orderClause() const
{
    const QString key = m_query.keyExpression;
    QString order;
    // A chosen sort column replaces the query's own order, and the key follows in the same
    // direction: Name descending with key ID gives [Name] DESC, ID DESC. A column out of range,
    // such as -1, falls back to the query's order.
    if (m_sortColumn >= 0 && m_sortColumn < m_columns.size()) {
        const GridColumn &c = m_columns[m_sortColumn];
        const QString expr = c.filterExpression.isEmpty() ? QLatin1Char('[') + c.field + QLatin1Char(']') : c.filterExpression;
        const QString dir = m_sortOrder == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString();
        order = expr + dir;
        if (!key.isEmpty())
            order += QStringLiteral(", ") + key + dir;
        return order;
    }
    order = m_query.order.trimmed();
    // The key breaks ties, so that paging by key sees one fixed order.
    if (!key.isEmpty() && !sameOrderKey(order, key))
        order = order.isEmpty() ? key : order + QStringLiteral(", ") + key;
    return order;
}

// The row statement and the key statement share source, filter and order, so the key at position n
// belongs to row n. acceptKeys relies on this when it compares the first screen with the keys.
QString GridListModel::orderedStatement(const QString &columns) const
{
    QString s = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + m_query.source + filterCondition();
    const QString order = orderClause();
    if (!order.isEmpty())
        s += QStringLiteral(" ORDER BY ") + order;
    return s;
}

QString GridListModel::selectStatement() const
{
    return orderedStatement(m_query.selectList);
}

QString GridListModel::keysStatement() const
{
    return isKeyed() ? orderedStatement(m_query.keyExpression) : QString();
}

// Carries no ORDER BY, as acceptPage sorts the rows by key. The list of keys must not be empty,
// since IN () is not valid SQL; requestPage sees to that.
QString GridListModel::rowsStatement(const QVector<qint64> &keys) const
{
    return QStringLiteral("SELECT ") + m_query.selectList + QStringLiteral(" FROM ") + m_query.source + filterCondition()
        + QStringLiteral(" AND (") + m_query.keyExpression + QStringLiteral(" IN (") + keysText(keys, 0, int(keys.size()))
        + QStringLiteral(")) ");
}

// Has to be called between beginResetModel and endResetModel. m_complete and m_reloadPending are
// left to the caller, because their right values depend on why the rows go.
void GridListModel::resetRows()
{
    m_restQueued = false;
    m_rowCount = 0;
    m_keys.clear();
    m_pages.clear();
    m_pageUse.clear();
    m_pendingPages.clear();
    m_allRows.clear();
}

// Empties the rows but leaves columns, filters and sorting as they are. Unlike a reload with an
// empty query, it emits neither firstScreenReady nor rowsComplete.
void GridListModel::clear()
{
    BusyWatch busy(*this, [this](bool b) { emit busyChanged(b); });
    m_reads->cancel();
    beginResetModel();
    resetRows();
    m_complete = true;
    m_reloadPending = false;
    m_stopped = false;
    endResetModel();
}

void GridListModel::fail(const QString &message)
{
    m_lastError = message;
    emit loadFailed(message);
}

void GridListModel::reload(bool columnsFromResult)
{
    BusyWatch busy(*this, [this](bool b) { emit busyChanged(b); });
    m_lastError.clear();
    m_stopped = false;
    // Set but not overwritten with false: a plain reload that overtakes this one before its first
    // screen arrives must still take the new columns.
    if (columnsFromResult)
        m_takeResultColumns = true;
    // Without a statement the list becomes empty at once, yet the same two signals follow as after
    // a real read, so that whoever waits for them goes on.
    if (m_query.isEmpty()) {
        m_reads->cancel();
        beginResetModel();
        resetRows();
        m_complete = true;
        m_reloadPending = false;
        if (m_takeResultColumns) {
            m_takeResultColumns = false;
            m_columns.clear();
            m_columnsFromResult = true;
            m_resultColumns.clear();
            resolveColumns();
        }
        endResetModel();
        emit firstScreenReady();
        emit rowsComplete();
        return;
    }
    // The rows on screen stay until the first screen of the new ones is read;
    // it comes straight from the statement, before anything is counted.
    m_reloadPending = true;
    const QString sql = selectStatement();
    // Captures nothing but the SQL text, since it may run on the worker's thread, where the
    // model's members must not be touched. Results come back by value to accept.
    auto read = [sql](Connection &c, const ReadControl &) {
        FirstScreen s;
        GridRowReader r(c);
        s.ok = r.readRows(sql, kPageSize, &s.columns, s.rows);
        if (!s.ok)
            s.error = r.lastError();
        return s;
    };
    auto accept = [this](FirstScreen s) { acceptFirstScreen(std::move(s)); };
    // A database without a second connection (in memory) gives its first screen at
    // once, as it would hold this thread for it anyway; the rest still comes later.
    if (!m_reads->runsOffThread())
        m_reads->runHere(read, accept);
    else
        m_reads->replace(read, accept);
}

// Replaces the old rows by the new first screen within one model reset, then decides whether a
// second read is needed. Signals are emitted after endResetModel, so that their receivers find the
// model consistent.
void GridListModel::acceptFirstScreen(FirstScreen &&screen)
{
    BusyWatch busy(*this, [this](bool b) { emit busyChanged(b); });
    beginResetModel();
    resetRows();
    m_reloadPending = false;
    if (m_takeResultColumns) {
        m_takeResultColumns = false;
        m_columns.clear();
        m_columnsFromResult = true;
    }
    // A failed read leaves an empty, complete list. Columns given by setColumns stay but lose
    // their place in the result; columns made from a result disappear.
    if (!screen.ok) {
        m_complete = true;
        m_resultColumns.clear();
        resolveColumns();
        endResetModel();
        fail(screen.error);
        emit firstScreenReady();
        return;
    }
    // A sort, filter or reload of the same statement gives the same columns: the
    // look-ups by name built for them stay good, and so do columns made from the
    // result (unless they were dropped to be made again).
    const bool sameColumns = screen.columns == m_resultColumns && m_columnIndex.size() == m_columns.size()
                             && !m_resultIndex.isEmpty()
                             && (!m_columnsFromResult || m_columns.size() == m_resultColumns.size());
    if (!sameColumns) {
        m_resultColumns = screen.columns;
        resolveColumns();
    }
    GridRowBlock &first = screen.rows;
    m_rowCount = first.size();
    // A full screen means there may be more. If the result has exactly kPageSize rows, the second
    // read finds nothing to add and just completes the list.
    const bool more = first.size() >= kPageSize;
    m_complete = !more;
    if (isKeyed()) {
        // A list that ends within the first screen needs no key scan, as its keys are in the rows.
        // They have to be taken before storePage moves the block away.
        if (!more) {
            const int keyCol = resultColumnIndex(m_query.keyField);
            for (int i = 0; i < first.size(); ++i)
                m_keys.push_back(keyCol >= 0 ? first.integer(i, keyCol) : 0);
        }
        storePage(0, std::move(first));
    } else {
        m_allRows = std::move(first);
    }
    endResetModel();
    emit firstScreenReady();
    if (m_complete) {
        emit rowsComplete();
        return;
    }
    // The window shows the first screen before the long read behind it starts
    // competing with it for the processor.
    m_restQueued = true;
    // The call acts only if the flag still stands and the generation is unchanged:
    // waitUntilComplete may have taken this step over, or clear or stopReading may have dropped
    // it.
    QMetaObject::invokeMethod(this, [this, gen = m_reads->generation()] {
        if (m_restQueued && m_reads->isCurrent(gen)) {
            m_restQueued = false;
            requestRest();
        }
    }, Qt::QueuedConnection);
}

// Reads what lies behind the first screen. A keyed list needs just its keys in list order, one
// number per row, and gets the rows later by page; without a key there is no way to ask for single
// pages, so all rows are read.
void GridListModel::requestRest()
{
    if (isKeyed()) {
        const QString sql = keysStatement();
        m_reads->scan(
            [sql](Connection &c, const ReadControl &rc) {
                Keys k;
                GridRowReader r(c);
                // The callback reports the count reached and, by returning false, ends the scan
                // once it is cancelled.
                k.ok = r.readKeys(sql, [&rc](qint64 n) {
                    rc.progress(n, 0);
                    return !rc.cancelled();
                }, k.keys);
                if (!k.ok)
                    k.error = r.lastError();
                return k;
            },
            [this](Keys k) { acceptKeys(std::move(k)); });
        return;
    }
    const QString sql = selectStatement();
    m_reads->scan(
        [sql](Connection &c, const ReadControl &rc) {
            // The first screen is shown already; the rest follows in one piece.
            Rest rest;
            // The statement runs again from its first row, so the rows already shown have to be
            // dropped. Were kPageSize 500, a first chunk of 2000 rows would keep 1500 and later
            // chunks would stay whole; a larger skip carries over into the next chunk.
            int skip = kPageSize;
            qint64 read = 0;
            GridRowReader r(c);
            rest.ok = r.readChunks(sql, 2000, nullptr, [&](GridRowBlock &&chunk) {
                read += chunk.size();
                rc.progress(read, 0);
                if (rc.cancelled())
                    return false;
                if (skip > 0) {
                    const int drop = std::min(skip, chunk.size());
                    chunk.dropFront(drop);
                    skip -= drop;
                }
                rest.rows.appendBlock(chunk);
                return true;
            });
            if (!rest.ok)
                rest.error = r.lastError();
            return rest;
        },
        [this](Rest r) { acceptRest(std::move(r)); });
}

void GridListModel::acceptKeys(Keys &&k)
{
    // The list has been finished in another way, so keys that arrive late must not change it.
    if (m_complete)
        return;
    BusyWatch busy(*this, [this](bool b) { emit busyChanged(b); });
    // The first screen stays as the whole list. m_keys is still empty then, and keyAt reads the
    // keys from the rows instead.
    if (!k.ok) {
        m_complete = true;
        fail(k.error);
        emit rowsComplete();
        return;
    }
    QVector<qint64> &keys = k.keys;
    // The rows may have changed between the first screen and the key scan.
    const auto it = m_pages.constFind(0);
    if (it != m_pages.cend()) {
        const int keyCol = resultColumnIndex(m_query.keyField);
        // The first page is kept only if its keys equal the head of the scan one by one; fewer
        // keys than rows count as a difference. A dropped page is asked for again when the view
        // next needs it.
        bool same = keyCol >= 0 && keys.size() >= it->size();
        for (int i = 0; same && i < it->size(); ++i)
            same = it->integer(i, keyCol) == keys[i];
        if (!same) {
            m_pages.remove(0);
            m_pageUse.removeAll(0);
        }
    }
    const int n = int(keys.size());
    // Only the difference to the first screen is announced, which leaves the rest of the view in
    // place. With 100 rows shown, 250 keys insert rows 100 to 249, and 90 keys remove rows 90 to
    // 99.
    if (n > m_rowCount) {
        beginInsertRows({}, m_rowCount, n - 1);
        m_keys = std::move(keys);
        m_rowCount = n;
        // True before endInsertRows, because the view may ask for the new rows at once and
        // requestPage refuses while the list is incomplete.
        m_complete = true;
        endInsertRows();
    } else if (n < m_rowCount) {
        beginRemoveRows({}, n, m_rowCount - 1);
        m_keys = std::move(keys);
        m_rowCount = n;
        m_complete = true;
        endRemoveRows();
    } else {
        m_keys = std::move(keys);
        m_complete = true;
    }
    // The first page may just have been dropped, so its rows are painted again, which also asks
    // for them.
    if (m_rowCount > 0)
        emit dataChanged(index(0, 0), index(std::min(m_rowCount, kPageSize) - 1, std::max(0, columnCount() - 1)));
    emit rowsComplete();
}

void GridListModel::acceptRest(Rest &&rest)
{
    if (m_complete)
        return;
    BusyWatch busy(*this, [this](bool b) { emit busyChanged(b); });
    // Rows read before a failure are kept; the error is reported once they are in place.
    if (!rest.rows.isEmpty()) {
        beginInsertRows({}, m_rowCount, m_rowCount + rest.rows.size() - 1);
        m_allRows.appendBlock(rest.rows);
        m_rowCount = m_allRows.size();
        endInsertRows();
    }
    m_complete = true;
    if (!rest.ok)
        fail(rest.error);
    emit rowsComplete();
}

// Ends all reading and settles on a list that is consistent in itself. A pending reload leaves it
// empty, a pending second read leaves the first screen, and if just pages were under way the rows
// and keys remain as they are.
void GridListModel::stopReading()
{
    if (!isBusy())
        return;
    BusyWatch busy(*this, [this](bool b) { emit busyChanged(b); });
    m_reads->cancel();
    // Otherwise a cancelled page would count as under way and would not be asked for again.
    m_pendingPages.clear();
    m_restQueued = false;
    m_stopped = true;
    if (m_reloadPending) {
        // Nothing of the new rows is here yet: an empty list, not the old one's rows.
        beginResetModel();
        resetRows();
        m_reloadPending = false;
        m_complete = true;
        endResetModel();
        emit firstScreenReady();
    } else if (!m_complete) {
        // What is shown is what there is: the first screen.
        if (isKeyed()) {
            const auto it = m_pages.constFind(0);
            const int keyCol = resultColumnIndex(m_query.keyField);
            // The list now ends with the first screen, so m_keys gets that screen's keys and
            // agrees with m_rowCount before m_complete turns true.
            m_keys.clear();
            if (it != m_pages.cend())
                for (int i = 0; i < it->size(); ++i)
                    m_keys.push_back(keyCol >= 0 ? it->integer(i, keyCol) : 0);
        }
        m_complete = true;
    }
    emit rowsComplete();
}

void GridListModel::storePage(int page, GridRowBlock &&rows)
{
    m_pages.emplace(page, std::move(rows)); // insert() would copy every cell
    // m_pageUse names the pages held, in the order they were stored, and must match m_pages.
    // Reading a page does not move it, so the one stored longest ago goes first; data asks for it
    // again when needed.
    m_pageUse.removeAll(page);
    m_pageUse.push_back(page);
    while (m_pageUse.size() > kMaxPages)
        m_pages.remove(m_pageUse.takeFirst());
}

// Asks for the rows of one page without waiting. It does nothing while the keys belong to an old
// list or are not complete, or while the page is already under way, so data can call it for each
// missing cell. It is const because data is.
void GridListModel::requestPage(int page) const
{
    if (m_reloadPending || !m_complete || !isKeyed() || m_pendingPages.contains(page))
        return;
    const int from = page * kPageSize;
    // The last page may be shorter, and a page past the end gives an empty range and no statement.
    const int to = std::min<int>(from + kPageSize, int(m_keys.size()));
    if (from >= to)
        return;
    m_pendingPages.insert(page);
    const QString sql = rowsStatement(m_keys.mid(from, to - from));
    auto *self = const_cast<GridListModel *>(this);
    m_reads->post(
        [sql](Connection &c, const ReadControl &) {
            GridRowBlock rows;
            GridRowReader(c).readRows(sql, -1, nullptr, rows);
            return rows;
        },
        [self, page](GridRowBlock rows) { self->acceptPage(page, rows); });
}

// Stores a page so that its rows stand in the order of m_keys, whatever order the database
// returned them in, and has the view repaint them.
void GridListModel::acceptPage(int page, const GridRowBlock &rows)
{
    m_pendingPages.remove(page);
    const int from = page * kPageSize;
    const int to = std::min<int>(from + kPageSize, int(m_keys.size()));
    if (from >= to)
        return;
    // Rows come back in engine order; put them in list order by key.
    const int keyCol = resultColumnIndex(m_query.keyField);
    // Rows that already match the keys one by one are stored as they came, without building the
    // hash below.
    bool inOrder = keyCol >= 0 && rows.size() == to - from;
    for (int i = 0; inOrder && i < rows.size(); ++i)
        inOrder = rows.integer(i, keyCol) == m_keys[from + i];
    if (inOrder) {
        storePage(page, GridRowBlock(rows));
        emit dataChanged(index(from, 0), index(to - 1, std::max(0, columnCount() - 1)));
        return;
    }
    // Leads from a key to its row in the answer. For the keys 5, 8, 13 and an answer of 13, 5, the
    // page becomes row 1, an empty row, row 0.
    QHash<qint64, int> pos;
    for (int i = 0; i < rows.size(); ++i)
        pos.insert(keyCol >= 0 ? rows.integer(i, keyCol) : i, i);
    GridRowBlock ordered;
    ordered.reserve(to - from);
    for (int i = from; i < to; ++i) {
        const auto it = pos.constFind(m_keys[i]);
        // A row deleted since the key scan shows as empty rather than shifting the others.
        if (it != pos.cend())
            ordered.appendRow(rows, *it);
        else
            ordered.appendEmpty();
    }
    storePage(page, std::move(ordered));
    emit dataChanged(index(from, 0), index(to - 1, std::max(0, columnCount() - 1)));
}

// Blocks until the list is complete. The event loop does not run meanwhile, so a queued second
// read is started here by hand. The loop ends early when the reader is idle or its wait fails, as
// no further progress would come.
void GridListModel::waitUntilComplete()
{
    while (m_reloadPending || !m_complete) {
        if (m_restQueued) {
            m_restQueued = false;
            requestRest();
        }
        if (!m_reads->isBusy() || !m_reads->wait())
            break;
    }
}

void GridListModel::waitForRows(int first, int last)
{
    // Rows already held need no wait, not even for a count under way.
    bool held = first <= last;
    for (int r = std::max(0, first); held && r <= last && r < m_rowCount; r += kPageSize)
        held = isLoaded(r) && isLoaded(std::min(last, std::min(m_rowCount - 1, (r / kPageSize + 1) * kPageSize - 1)));
    if (held && last < m_rowCount && !m_reloadPending)
        return;
    waitUntilComplete();
    // An unkeyed list holds all the rows it will get once it is complete.
    if (!isKeyed())
        return;
    // Clamped after the wait, because the row count may have changed in it.
    first = std::max(0, first);
    last = std::min(last, m_rowCount - 1);
    if (first > last)
        return;
    bool asked = false;
    // Pages still missing are requested together and waited for once. The range should span no
    // more than kMaxPages pages, since storing further ones pushes the earliest out.
    for (int page = first / kPageSize; page <= last / kPageSize; ++page) {
        if (m_pages.contains(page))
            continue;
        requestPage(page);
        asked = true;
    }
    if (asked)
        m_reads->wait();
}

// Finds the block that holds a row and the row's place in it, or an empty Place if it is not held.
// With pages of 100, row 250 is row 50 of page 2. The pointer leads into the model's own storage,
// so it must be used before pages or rows change.
GridListModel::Place GridListModel::locate(int row) const
{
    if (row < 0 || row >= m_rowCount)
        return {};
    if (!isKeyed())
        return row < m_allRows.size() ? Place{&m_allRows, row} : Place{};
    const auto it = m_pages.constFind(row / kPageSize);
    if (it == m_pages.cend() || row % kPageSize >= it->size())
        return {};
    return Place{&*it, row % kPageSize};
}

// An invalid value means that the row is not loaded or that the result has no such field. No page
// is requested here; waitForRows brings the rows in first.
QVariant GridListModel::value(int row, const QString &field) const
{
    const Place p = locate(row);
    const int c = resultColumnIndex(field);
    return p.block && c >= 0 ? p.block->value(p.index, c) : QVariant();
}

// In a complete keyed list the key is known even for rows whose page is not held. Otherwise it is
// read from the row itself, under the name ID if the query gives no key field, and -1 stands for
// an unknown key.
qint64 GridListModel::keyAt(int row) const
{
    if (row < 0 || row >= m_rowCount)
        return -1;
    if (isKeyed() && row < m_keys.size())
        return m_keys[row];
    const int keyCol = resultColumnIndex(m_query.keyField.isEmpty() ? QStringLiteral("ID") : m_query.keyField);
    const Place p = locate(row);
    return p.block && keyCol >= 0 ? p.block->integer(p.index, keyCol) : -1;
}

int GridListModel::rowOfKey(qint64 key) const
{
    if (isKeyed() && m_complete && m_keys.size() == m_rowCount) {
        // A plain scan: a million keys take a millisecond, a hash of them far longer to build.
        const auto it = std::find(m_keys.cbegin(), m_keys.cend(), key);
        return it == m_keys.cend() ? -1 : int(it - m_keys.cbegin());
    }
    // Reached by unkeyed lists and while the key scan is still out; keyAt then looks into the rows
    // held.
    for (int i = 0; i < m_rowCount; ++i)
        if (keyAt(i) == key)
            return i;
    return -1;
}

// The keys of all rows in a complete keyed list; in other cases those of the first kPageSize rows
// at most.
QList<qint64> GridListModel::knownKeys() const
{
    QList<qint64> keys;
    const int n = isKeyed() && m_complete ? int(m_keys.size()) : std::min(m_rowCount, kPageSize);
    keys.reserve(n);
    for (int i = 0; i < n; ++i)
        keys << keyAt(i);
    return keys;
}

// The database does the sorting, so a change reads the list again. The column is not checked here,
// as orderClause ignores one out of range.
void GridListModel::sort(int column, Qt::SortOrder order)
{
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    reload();
}

void GridListModel::setColumnFilter(int column, const QString &text)
{
    if (m_filters.value(column) == text)
        return;
    // An empty text removes the entry, so an empty m_filters means that no column is filtered.
    if (text.isEmpty())
        m_filters.remove(column);
    else
        m_filters.insert(column, text);
    reload();
}

void GridListModel::clearColumnFilters(bool reloadNow)
{
    if (m_filters.isEmpty())
        return;
    m_filters.clear();
    // Without the reload the rows shown still follow the old filters, and the caller has to
    // reload.
    if (reloadNow)
        reload();
}

int GridListModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows; columnCount does the same.
    return parent.isValid() ? 0 : m_rowCount;
}

int GridListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString GridListModel::displayText(const QVariant &v, ColumnKind kind)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        // A time of exactly midnight is taken as a day without a time, so the hours are left out
        // even if the kind is not Date.
        return t.time() == QTime(0, 0) || kind == ColumnKind::Date ? t.toString(QStringLiteral("yyyy-MM-dd"))
                                                                   : t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    case QMetaType::Double:
        if (kind == ColumnKind::Money)
            return Money::fromDouble(v.toDouble()).toText(2);
        // Fifteen significant digits hide the rounding of binary fractions: 0.1 + 0.2 shows as
        // 0.3.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::LongLong:
    case QMetaType::Int:
        // Whole amounts can arrive as integers and get the same text as those stored as doubles.
        if (kind == ColumnKind::Money)
            return Money::fromDouble(v.toDouble()).toText(2);
        if (kind == ColumnKind::Flag)
            return v.toLongLong() != 0 ? QStringLiteral("是") : QStringLiteral("否");
        return QString::number(v.toLongLong());
    // Binary content has no readable text, so the cell stays empty.
    case QMetaType::QByteArray:
        return QString();
    default:
        return v.toString();
    }
}

QVariant GridListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    const Place p = locate(index.row());
    if (!p.block) {
        // Never read here: ask for the page and show it when it arrives.
        if (role == Qt::DisplayRole)
            requestPage(index.row() / kPageSize);
        // Roles other than display request nothing; the dataChanged from acceptPage makes the view
        // ask again for all of them.
        return {};
    }
    // -1 marks a column that the result lacks; its cells are shown empty.
    const int c = m_columnIndex.value(index.column(), -1);
    const ColumnKind kind = m_columns[index.column()].kind;
    switch (role) {
    case Qt::DisplayRole:
        return displayText(c >= 0 ? p.block->value(p.index, c) : QVariant(), kind);
    case Qt::EditRole:
        return c >= 0 ? p.block->value(p.index, c) : QVariant();
    case Qt::TextAlignmentRole: {
        // Asked for every painted cell: decided on the stored type, nothing converted.
        const RowView::Type stored = c >= 0 ? p.block->type(p.index, c) : RowView::Type::Null;
        // Numbers stand on the right. A column of unknown kind is judged cell by cell from the
        // stored type, so numbers in an uncatalogued result line up too.
        if (kind == ColumnKind::Money || kind == ColumnKind::Double || kind == ColumnKind::Integer
            || (kind == ColumnKind::Unknown && (stored == RowView::Type::Real || stored == RowView::Type::Integer)))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant GridListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range go to the base class, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[section].caption;
    if (role == Qt::ToolTipRole)
        return m_columns[section].caption;
    return {};
}

Qt::ItemFlags GridListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace tyke
