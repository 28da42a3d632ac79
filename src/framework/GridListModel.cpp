#include "framework/GridListModel.h"

#include "engine/Money.h"
#include "engine/SqlText.h"

#include <QDateTime>
#include <QThread>

namespace tyke {

namespace {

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

bool sameOrderKey(const QString &order, const QString &key)
{
    return order.trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

GridListModel::GridListModel(Connection &connection, QObject *parent)
    : QAbstractTableModel(parent), m_conn(connection), m_localReader(connection),
      m_generation(std::make_shared<std::atomic<int>>(0))
{
}

GridListModel::~GridListModel()
{
    ++*m_generation;
    if (m_thread) {
        // The reader and its connection are dropped on the thread that used them.
        auto reader = std::move(m_workerReader);
        QMetaObject::invokeMethod(m_workerContext, [reader]() mutable { reader.reset(); }, Qt::QueuedConnection);
        reader.reset();
        m_thread->quit();
        m_thread->wait();
        delete m_workerContext;
        delete m_thread;
    }
}

GridListModel::ConnectionFactory GridListModel::sameFileReader(Connection &connection, const SchemaDefinition &schema)
{
    const QString path = connection.path();
    if (path.isEmpty() || path == QLatin1String(":memory:") || path.startsWith(QLatin1String("file::memory")))
        return {};
    // A pinned clock (tests, benchmarks) must give the worker the same NOW().
    const std::optional<QDateTime> fixed = connection.clock().isFixed()
        ? std::optional<QDateTime>(connection.clock().now()) : std::nullopt;
    return [path, schema, fixed]() -> std::unique_ptr<Connection> {
        auto c = Connection::open(path, schema);
        if (c && fixed)
            c->clock().setFixed(*fixed);
        return c;
    };
}

void GridListModel::setBackgroundReader(ConnectionFactory factory)
{
    if (m_thread || !factory)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("GridRowReader"));
    m_workerContext = new QObject;
    m_workerContext->moveToThread(m_thread);
    m_thread->start(QThread::LowPriority);
    m_workerReader = std::make_shared<GridRowReader>(std::unique_ptr<Connection>());
    auto holder = m_workerReader;
    QMetaObject::invokeMethod(m_workerContext, [holder, factory]() { holder->adopt(factory()); }, Qt::QueuedConnection);
}

void GridListModel::post(std::function<void(GridRowReader &)> fn) const
{
    if (m_thread) {
        auto reader = m_workerReader;
        QMetaObject::invokeMethod(m_workerContext, [reader, fn]() { fn(*reader); }, Qt::QueuedConnection);
    } else {
        auto *self = const_cast<GridListModel *>(this);
        QMetaObject::invokeMethod(self, [self, fn]() { fn(self->m_localReader); }, Qt::QueuedConnection);
    }
}

void GridListModel::runBlocking(const std::function<void(GridRowReader &)> &fn)
{
    if (m_thread) {
        auto reader = m_workerReader;
        QMetaObject::invokeMethod(m_workerContext, [reader, &fn]() { fn(*reader); }, Qt::BlockingQueuedConnection);
    } else {
        fn(m_localReader);
    }
}

void GridListModel::setColumns(const GridColumns &columns)
{
    beginResetModel();
    m_columns = columns;
    m_columnsFromResult = columns.isEmpty();
    if (!m_columnsFromResult)
        resolveColumns();
    endResetModel();
}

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

QString GridListModel::filterCondition() const
{
    QString s;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        if (it.key() < 0 || it.key() >= m_columns.size() || it.value().isEmpty())
            continue;
        const GridColumn &c = m_columns[it.key()];
        const QString expr = c.filterExpression.isEmpty() ? QLatin1Char('[') + c.field + QLatin1Char(']') : c.filterExpression;
        s += QStringLiteral(" AND (") + expr + QStringLiteral(" LIKE ")
            + sql::quote(QLatin1Char('%') + sql::likeLiteral(it.value()) + QLatin1Char('%')) + QStringLiteral(") ");
    }
    return s;
}

QString GridListModel::orderClause() const
{
    const QString key = m_query.keyExpression;
    QString order;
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
    return orderedStatement(m_query.keyExpression);
}

QString GridListModel::pageStatement(const QVector<qint64> &keys) const
{
    return QStringLiteral("SELECT ") + m_query.selectList + QStringLiteral(" FROM ") + m_query.source + filterCondition()
        + QStringLiteral(" AND (") + m_query.keyExpression + QStringLiteral(" IN (") + keysText(keys, 0, int(keys.size()))
        + QStringLiteral(")) ");
}

void GridListModel::clear()
{
    beginResetModel();
    ++*m_generation;
    m_rowCount = 0;
    m_complete = true;
    m_keysRequested = false;
    m_keys.clear();
    m_keyRows.clear();
    m_pages.clear();
    m_pageUse.clear();
    m_pendingPages.clear();
    m_allRows.clear();
    endResetModel();
}

void GridListModel::fail(const QString &message)
{
    m_lastError = message;
    emit loadFailed(message);
}

bool GridListModel::reload()
{
    beginResetModel();
    const int gen = ++*m_generation;
    m_rowCount = 0;
    m_complete = false;
    m_keysRequested = false;
    m_keys.clear();
    m_keyRows.clear();
    m_pages.clear();
    m_pageUse.clear();
    m_pendingPages.clear();
    m_allRows.clear();
    m_lastError.clear();
    if (m_query.isEmpty()) {
        m_complete = true;
        endResetModel();
        return true;
    }

    // The first screen comes straight from the statement, before anything is counted.
    GridRowBlock first;
    QStringList cols;
    const bool ok = m_localReader.readRows(selectStatement(), kPageSize, &cols, first);
    if (!ok) {
        m_complete = true;
        m_resultColumns.clear();
        resolveColumns();
        endResetModel();
        fail(m_localReader.lastError());
        return false;
    }
    m_resultColumns = cols;
    resolveColumns();
    m_rowCount = first.size();
    const bool more = first.size() >= kPageSize;
    if (isKeyed()) {
        const int keyCol = resultColumnIndex(m_query.keyField);
        if (!more) {
            for (int i = 0; i < first.size(); ++i)
                m_keys.push_back(keyCol >= 0 ? first.integer(i, keyCol) : 0);
            m_complete = true;
        }
        storePage(0, std::move(first));
    } else {
        m_allRows = std::move(first);
        m_complete = !more;
    }
    endResetModel();

    if (!m_complete) {
        auto genRef = m_generation;
        auto *self = this;
        if (isKeyed()) {
            m_keysRequested = true;
            const QString sql = keysStatement();
            post([self, genRef, gen, sql](GridRowReader &r) {
                QVector<qint64> keys;
                const bool done = r.readKeys(sql, [genRef, gen] { return genRef->load() != gen; }, keys);
                const QString err = done ? QString() : r.lastError();
                QMetaObject::invokeMethod(self, [self, gen, keys, done, err] { self->acceptKeys(gen, keys, done, err); },
                                          Qt::QueuedConnection);
            });
        } else {
            const QString sql = selectStatement();
            post([self, genRef, gen, sql](GridRowReader &r) {
                int skip = kPageSize;
                const bool done = r.readChunks(sql, 2000, nullptr, [&](GridRowBlock &&chunk) {
                    if (genRef->load() != gen)
                        return false;
                    if (skip > 0) {
                        const int drop = std::min(skip, chunk.size());
                        chunk.dropFront(drop);
                        skip -= drop;
                    }
                    if (!chunk.isEmpty()) {
                        QMetaObject::invokeMethod(self, [self, gen, c = std::move(chunk)]() mutable {
                            self->acceptChunk(gen, std::move(c), false, true, QString());
                        }, Qt::QueuedConnection);
                    }
                    return true;
                });
                const QString err = done ? QString() : r.lastError();
                QMetaObject::invokeMethod(self, [self, gen, done, err] { self->acceptChunk(gen, {}, true, done, err); },
                                          Qt::QueuedConnection);
            });
        }
    }
    return true;
}

void GridListModel::acceptKeys(int generation, const QVector<qint64> &keys, bool ok, const QString &error)
{
    if (generation != m_generation->load() || m_complete)
        return;
    if (!ok) {
        m_complete = true;
        fail(error);
        return;
    }
    // The rows may have changed between the first screen and the key scan.
    const auto it = m_pages.constFind(0);
    if (it != m_pages.cend()) {
        const int keyCol = resultColumnIndex(m_query.keyField);
        bool same = keyCol >= 0 && keys.size() >= it->size();
        for (int i = 0; same && i < it->size(); ++i)
            same = it->integer(i, keyCol) == keys[i];
        if (!same) {
            m_pages.remove(0);
            m_pageUse.removeAll(0);
        }
    }
    const int n = int(keys.size());
    if (n > m_rowCount) {
        beginInsertRows({}, m_rowCount, n - 1);
        m_keys = keys;
        m_rowCount = n;
        m_complete = true;
        endInsertRows();
    } else if (n < m_rowCount) {
        beginRemoveRows({}, n, m_rowCount - 1);
        m_keys = keys;
        m_rowCount = n;
        m_complete = true;
        endRemoveRows();
    } else {
        m_keys = keys;
        m_complete = true;
    }
    if (m_rowCount > 0)
        emit dataChanged(index(0, 0), index(std::min(m_rowCount, kPageSize) - 1, std::max(0, columnCount() - 1)));
    emit rowsComplete();
}

void GridListModel::acceptChunk(int generation, GridRowBlock &&rows, bool last, bool ok, const QString &error)
{
    if (generation != m_generation->load() || m_complete)
        return;
    if (!rows.isEmpty()) {
        beginInsertRows({}, m_rowCount, m_rowCount + rows.size() - 1);
        m_allRows.appendBlock(rows);
        m_rowCount = m_allRows.size();
        endInsertRows();
    }
    if (last) {
        m_complete = true;
        if (!ok)
            fail(error);
        emit rowsComplete();
    }
}

void GridListModel::storePage(int page, GridRowBlock &&rows)
{
    m_pages.insert(page, std::move(rows));
    m_pageUse.removeAll(page);
    m_pageUse.push_back(page);
    while (m_pageUse.size() > kMaxPages)
        m_pages.remove(m_pageUse.takeFirst());
}

void GridListModel::requestPage(int page) const
{
    if (!m_complete || !isKeyed() || m_pendingPages.contains(page))
        return;
    const int from = page * kPageSize;
    const int to = std::min<int>(from + kPageSize, int(m_keys.size()));
    if (from >= to)
        return;
    m_pendingPages.insert(page);
    const QVector<qint64> keys = m_keys.mid(from, to - from);
    const QString sql = pageStatement(keys);
    const int gen = m_generation->load();
    auto genRef = m_generation;
    auto *self = const_cast<GridListModel *>(this);
    post([self, genRef, gen, page, sql](GridRowReader &r) {
        if (genRef->load() != gen)
            return;
        GridRowBlock rows;
        r.readRows(sql, -1, nullptr, rows);
        QMetaObject::invokeMethod(self, [self, gen, page, rows = std::move(rows)] { self->acceptPage(gen, page, rows); },
                                  Qt::QueuedConnection);
    });
}

void GridListModel::acceptPage(int generation, int page, const GridRowBlock &rows)
{
    if (generation != m_generation->load())
        return;
    m_pendingPages.remove(page);
    const int from = page * kPageSize;
    const int to = std::min<int>(from + kPageSize, int(m_keys.size()));
    if (from >= to)
        return;
    // Rows come back in engine order; put them in list order by key.
    const int keyCol = resultColumnIndex(m_query.keyField);
    bool inOrder = keyCol >= 0 && rows.size() == to - from;
    for (int i = 0; inOrder && i < rows.size(); ++i)
        inOrder = rows.integer(i, keyCol) == m_keys[from + i];
    if (inOrder) {
        storePage(page, GridRowBlock(rows));
        emit dataChanged(index(from, 0), index(to - 1, std::max(0, columnCount() - 1)));
        return;
    }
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

void GridListModel::waitUntilComplete()
{
    if (m_complete)
        return;
    const int gen = m_generation->load();
    if (isKeyed()) {
        QVector<qint64> keys;
        bool ok = false;
        QString err;
        const QString sql = keysStatement();
        runBlocking([&](GridRowReader &r) {
            ok = r.readKeys(sql, {}, keys);
            if (!ok)
                err = r.lastError();
        });
        acceptKeys(gen, keys, ok, err);
    } else {
        // Read everything here; chunks still on their way belong to the old generation.
        const int newGen = ++*m_generation;
        GridRowBlock rows;
        bool ok = false;
        QString err;
        const QString sql = selectStatement();
        runBlocking([&](GridRowReader &r) {
            ok = r.readRows(sql, -1, nullptr, rows);
            if (!ok)
                err = r.lastError();
        });
        rows.dropFront(m_allRows.size());
        acceptChunk(newGen, std::move(rows), true, ok, err);
    }
}

void GridListModel::waitForRows(int first, int last)
{
    waitUntilComplete();
    if (!isKeyed())
        return;
    first = std::max(0, first);
    last = std::min(last, m_rowCount - 1);
    if (first > last)
        return;
    const int gen = m_generation->load();
    for (int page = first / kPageSize; page <= last / kPageSize; ++page) {
        if (m_pages.contains(page))
            continue;
        const int from = page * kPageSize;
        const int to = std::min<int>(from + kPageSize, int(m_keys.size()));
        const QString sql = pageStatement(m_keys.mid(from, to - from));
        GridRowBlock rows;
        runBlocking([&](GridRowReader &r) { r.readRows(sql, -1, nullptr, rows); });
        acceptPage(gen, page, rows);
    }
}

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

QVariant GridListModel::value(int row, const QString &field) const
{
    const Place p = locate(row);
    const int c = resultColumnIndex(field);
    return p.block && c >= 0 ? p.block->value(p.index, c) : QVariant();
}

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
    if (isKeyed() && m_complete) {
        if (m_keyRows.isEmpty() && !m_keys.isEmpty())
            for (int i = 0; i < m_keys.size(); ++i)
                m_keyRows.insert(m_keys[i], i);
        return m_keyRows.value(key, -1);
    }
    for (int i = 0; i < m_rowCount; ++i)
        if (keyAt(i) == key)
            return i;
    return -1;
}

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
    if (text.isEmpty())
        m_filters.remove(column);
    else
        m_filters.insert(column, text);
    reload();
}

void GridListModel::clearColumnFilters()
{
    if (m_filters.isEmpty())
        return;
    m_filters.clear();
    reload();
}

int GridListModel::rowCount(const QModelIndex &parent) const
{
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
        return t.time() == QTime(0, 0) || kind == ColumnKind::Date ? t.toString(QStringLiteral("yyyy-MM-dd"))
                                                                   : t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    case QMetaType::Double:
        if (kind == ColumnKind::Money)
            return Money::fromDouble(v.toDouble()).toText(2);
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::LongLong:
    case QMetaType::Int:
        if (kind == ColumnKind::Money)
            return Money::fromDouble(v.toDouble()).toText(2);
        if (kind == ColumnKind::Flag)
            return v.toLongLong() != 0 ? QStringLiteral("是") : QStringLiteral("否");
        return QString::number(v.toLongLong());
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
        return {};
    }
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
