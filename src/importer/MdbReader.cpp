/*
 * Reads the user tables of an Access file through mdbtools. open() sets the text formats and lists
 * the tables, openTable() binds one buffer to each column, and next() lets mdbtools fill those
 * buffers and turns their text into typed values. The formats set at the start are what next()
 * parses, so the two must change together. The reader owns the handle, the table definition and
 * the buffers, and has at most one table open at a time.
 */
#include "importer/MdbReader.h"

#include <QFile>
#include <mdbtools.h>

namespace tyke::importer {

namespace {
MdbHandle *handle(void *p) { return static_cast<MdbHandle *>(p); }
MdbTableDef *tableDef(void *p) { return static_cast<MdbTableDef *>(p); }
constexpr int kBindSize = MDB_BIND_SIZE;
} // namespace

std::unique_ptr<SourceReader> MdbReader::open(const QString &path, QString *error)
{
    std::unique_ptr<MdbReader> r(new MdbReader);
    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb) {
        if (error)
            *error = QStringLiteral("不是有效的 Access 数据库：") + path;
        return nullptr;
    }
    // From here on the reader's destructor closes the handle, also on the early return below.
    r->m_mdb = mdb;
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    // Dates without a time get midnight added, so that next() can parse both forms with one
    // pattern.
    mdb_set_shortdate_fmt(mdb, "%Y-%m-%d 00:00:00");
    // Makes a Yes/No column arrive as a digit; next() takes "0" for false.
    mdb_set_boolean_fmt_numbers(mdb);
    // Must not exceed the buffers allocated in openTable(), or a fetch could write past their end.
    mdb_set_bind_size(mdb, kBindSize);
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        if (error)
            *error = QStringLiteral("Access 数据库的目录无法读取，文件可能已损坏或加了密码。");
        return nullptr;
    }
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (mdb_is_user_table(entry))
            r->m_tables << QString::fromUtf8(entry->object_name);
    }
    return r;
}

MdbReader::~MdbReader()
{
    closeTable();
    if (m_mdb)
        mdb_close(handle(m_mdb));
}

void MdbReader::closeTable()
{
    if (m_table)
        mdb_free_tabledef(tableDef(m_table));
    m_table = nullptr;
}

bool MdbReader::openTable(const QString &table)
{
    clearError();
    closeTable();
    m_fields.clear();
    MdbHandle *mdb = handle(m_mdb);
    MdbCatalogEntry *entry = nullptr;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (mdb_is_user_table(e) && QString::fromUtf8(e->object_name) == table)
            entry = e;
    }
    if (!entry)
        return fail(QStringLiteral("数据库中没有表 ") + table);
    MdbTableDef *t = mdb_read_table(entry);
    if (!t)
        return fail(QStringLiteral("表 %1 的定义无法读取。").arg(table));
    // Stored before the columns are read, so that closeTable() frees it even when that fails.
    m_table = t;
    if (!mdb_read_columns(t))
        return fail(QStringLiteral("表 %1 的字段无法读取。").arg(table));
    QStringList names;
    const unsigned n = t->num_cols;
    m_types.assign(n, 0);
    m_buffers.assign(n, QByteArray());
    m_lengths.assign(n, 0);
    for (unsigned i = 0; i < n; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(t->columns, i));
        names << QString::fromUtf8(col->name);
        m_types[i] = col->col_type;
        m_buffers[i] = QByteArray(kBindSize + 1, '\0');
        // mdbtools keeps these addresses and writes through them on each fetch, so neither the
        // vectors nor the buffers may be resized while the table is open. Its columns count from
        // 1.
        mdb_bind_column(t, int(i) + 1, m_buffers[i].data(), &m_lengths[i]);
    }
    setFields(names);
    mdb_rewind_table(t);
    m_rowCount = t->num_rows;
    m_fetched = 0;
    return true;
}

// Skips rows in which no column gave a value, so a true return means at least one did; skipped
// rows still count towards progress.
bool MdbReader::next(SourceRow &row)
{
    MdbTableDef *t = tableDef(m_table);
    if (!t)
        return false;
    while (mdb_fetch_row(t)) {
        ++m_fetched;
        row.assign(m_types.size(), SourceValue());
        bool any = false;
        for (size_t i = 0; i < m_types.size(); ++i) {
            const int len = m_lengths[i];
            if (len <= 0)
                continue;
            const QString text = QString::fromUtf8(m_buffers[i].constData(), len);
            SourceValue &v = row[i];
            switch (m_types[i]) {
            case MDB_BOOL:
                v = SourceValue::ofBool(text != QLatin1String("0"));
                break;
            case MDB_BYTE:
            case MDB_INT:
            case MDB_LONGINT:
            case MDB_MONEY:
            case MDB_FLOAT:
            case MDB_DOUBLE:
            case MDB_NUMERIC: {
                bool ok = false;
                const double d = text.toDouble(&ok);
                v = ok ? SourceValue::ofNumber(d, text) : SourceValue::ofText(text);
                break;
            }
            case MDB_DATETIME: {
                const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                v = dt.isValid() ? SourceValue::ofDate(dt) : SourceValue::ofText(text);
                break;
            }
            case MDB_OLE:
            case MDB_BINARY:
            case MDB_COMPLEX:
                break;   // pictures and attachments have no place in the studio's fields
            default:
                v = SourceValue::ofText(text);
                break;
            }
            any = any || v.kind != SourceValue::Empty;
        }
        if (any)
            return true;
    }
    return false;
}

// Capped at 1. A table with a row count of 0 reports 1, which also avoids dividing by zero.
double MdbReader::progress() const { return m_rowCount > 0 ? std::min(1.0, double(m_fetched) / double(m_rowCount)) : 1.0; }

} // namespace tyke::importer
