/*
 * Streams each SQLite table into PostgreSQL through COPY and verifies it before going on to the
 * next. The work runs in a fixed order: schema versions are compared, the target's schema is
 * applied, a transaction is opened, extra columns are added to all tables, and only then are rows
 * copied table by table. Errors after the helpers are set up leave through the fail lambda, which
 * ends an open COPY and rolls back. The target's connection is shared between its wrapper methods
 * and direct libpq calls, so a COPY must be finished and its results read before a wrapper method
 * runs again.
 */
#include "engine/StudioCopy.h"

#include "engine/Connection.h"
#include "engine/Money.h"
#include "engine/PgConnection.h"
#include "engine/PgSchema.h"

#include <QSet>
#include <cmath>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace tyke {

namespace {

// Doubles embedded quotes, so a"b becomes "a""b". Both databases accept this form, and PostgreSQL
// keeps upper and lower case only for quoted names.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// One value in COPY's text format.
void appendCopyValue(QByteArray &line, sqlite3_stmt *st, int i, ColumnKind kind)
{
    // Goes by the type of the stored value, not of the column, because a SQLite column can hold
    // values of different types from row to row.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        // An unescaped \N is COPY's mark for NULL. Text that reads \N has its backslash doubled
        // below and so stays text.
        line += "\\N";
        return;
    case SQLITE_INTEGER:
        line += QByteArray::number(qlonglong(sqlite3_column_int64(st, i)));
        return;
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(st, i);
        // SQLite may hold a whole number as a float. PostgreSQL's integer input rejects text such
        // as 3.0, so integer and flag columns get the rounded value: 2.5 is sent as 3. Elsewhere
        // 17 significant digits are enough to restore the same double.
        if (kind == ColumnKind::Money)
            line += Money::fromDouble(v).toSqlText().toLatin1();
        else if (kind == ColumnKind::Integer || kind == ColumnKind::Flag)
            line += QByteArray::number(qlonglong(std::llround(v)));
        else
            line += QByteArray::number(v, 'g', 17);
        return;
    }
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(st, i));
        // The bytes FF 00 are sent as \\xff00; COPY reduces the double backslash to one, which
        // leaves \xff00, the hex form of bytea.
        line += "\\\\x" + QByteArray(p, sqlite3_column_bytes(st, i)).toHex();
        return;
    }
    default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        const QByteArray s(p, sqlite3_column_bytes(st, i));
        // Tab and newline separate fields and rows, so they must not appear raw in a value. Going
        // byte by byte is fine for UTF-8, whose multi-byte characters never contain these ASCII
        // codes.
        for (char c : s) {
            switch (c) {
            case '\\': line += "\\\\"; break;
            case '\t': line += "\\t"; break;
            case '\n': line += "\\n"; break;
            case '\r': line += "\\r"; break;
            default: line += c;
            }
        }
    }
    }
}

QString pgTypeFor(ColumnKind kind)
{
    // A column of unknown kind becomes text on the server.
    return pgDdlFromSqlite(declaredTypeForKind(kind == ColumnKind::Unknown ? ColumnKind::Text : kind));
}

} // namespace

bool copyStudioToPg(Connection &source, const SchemaDefinition &schema, PgConnection &target,
                    std::vector<CopiedTable> *report, QString *error, const CopyProgress &onTable)
{
    // The common way out on errors, returning false so that callers can return its result. The
    // order matters: an open COPY is ended with an error, then the results are read, and then the
    // rollback can be sent. Without an open transaction it only passes on the reason.
    auto fail = [&](const QString &why) {
        if (target.transactionDepth() > 0) {
            if (PQtransactionStatus(target.nativeHandle()) == PQTRANS_ACTIVE)
                PQputCopyEnd(target.nativeHandle(), "abandoned");
            // libpq accepts no new command until PQgetResult() has returned null.
            PGresult *r;
            while ((r = PQgetResult(target.nativeHandle())))
                PQclear(r);
            while (target.transactionDepth() > 0)
                target.rollback();
        }
        if (error)
            *error = why;
        return false;
    };
    // Checked first, so a file of another version leaves the target untouched.
    if (schema.version() != source.schemaVersion())
        return fail(QStringLiteral("the file's schema (%1) is not this program's (%2)").arg(source.schemaVersion()).arg(schema.version()));
    int found = 0;
    QString why;
    // Runs ahead of begin(), so the schema is not part of the transaction opened below.
    if (!applyPgSchema(target, schema, &found, &why))
        return fail(why);

    sqlite3 *db = source.nativeHandle();
    QStringList tables;
    {
        sqlite3_stmt *st = nullptr;
        // Leaves out SQLite's internal tables, such as sqlite_sequence, which have no counterpart
        // on the server.
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
                           -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    if (!target.begin())
        return fail(target.lastError().message);
    // Columns added at run time (user-defined fields) are added to the target too.
    for (const QString &table : tables) {
        if (!target.hasTable(table))
            return fail(QStringLiteral("the server has no table %1").arg(table));
        const std::vector<QString> have = target.columnsOf(table);
        QSet<QString> known;
        // SQLite compares column names without regard to case, so both sides are lowered;
        // otherwise a column spelled differently would be added twice.
        for (const QString &h : have)
            known.insert(h.toLower());
        sqlite3_stmt *st = nullptr;
        const QByteArray info = "PRAGMA table_info(" + quoted(table).toUtf8() + ")";
        sqlite3_prepare_v2(db, info.constData(), -1, &st, nullptr);
        bool added = false;
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            const QString col = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            if (known.contains(col.toLower()))
                continue;
            const QString type = pgTypeFor(source.columnKind(table, col));
            // Only name and type are carried over, not a default or a constraint.
            if (!target.executeNative(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                          .arg(quoted(table), quoted(col), type))) {
                sqlite3_finalize(st);
                return fail(target.lastError().message);
            }
            added = true;
        }
        sqlite3_finalize(st);
        if (added)
            target.schemaChanged();
    }
    std::vector<CopiedTable> copied;
    for (const QString &table : tables) {
        const QString pgTable = quoted(table);
        ResultSet rs;
        // EXISTS can stop at the first row, so a large table isn't counted just to be refused.
        if (!target.selectNative(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(pgTable), rs))
            return fail(target.lastError().message);
        if (rs.value(0, 0).toLongLong() != 0)
            return fail(QStringLiteral("the server's table %1 is not empty").arg(table));

        // The target's columns drive both lists, so position i means the same column in the
        // SELECT, in the COPY and in kinds.
        const std::vector<QString> cols = target.columnsOf(table);
        QStringList srcCols, dstCols;
        std::vector<ColumnKind> kinds;
        for (const QString &c : cols) {
            srcCols << quoted(c);
            dstCols << quoted(c);
            kinds.push_back(target.columnKind(table, c));
        }
        {
            const QByteArray copy = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(pgTable, dstCols.join(QStringLiteral(", "))).toUtf8();
            // Once this succeeds, the connection takes nothing but copy data until the COPY is
            // ended. That is why even a failed SELECT on the source must leave through fail().
            PGresult *start = PQexec(target.nativeHandle(), copy.constData());
            const bool copying = PQresultStatus(start) == PGRES_COPY_IN;
            const QString m = QString::fromUtf8(PQresultErrorMessage(start)).trimmed();
            PQclear(start);
            if (!copying)
                return fail(m);
        }
        sqlite3_stmt *st = nullptr;
        const QByteArray select = QStringLiteral("SELECT %1 FROM %2").arg(srcCols.join(QStringLiteral(", ")), quoted(table)).toUtf8();
        if (sqlite3_prepare_v2(db, select.constData(), -1, &st, nullptr) != SQLITE_OK) {
            const QString m = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(st);
            return fail(m);
        }
        QByteArray buffer;
        qint64 rows = 0;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            for (int i = 0; i < int(cols.size()); ++i) {
                if (i)
                    buffer += '\t';
                appendCopyValue(buffer, st, i, kinds[size_t(i)]);
            }
            buffer += '\n';
            ++rows;
            // Sends the buffer once it passes 1 MiB (1048576 bytes), so memory use does not grow
            // with the table. The test follows a complete row.
            if (buffer.size() > (1 << 20)) {
                if (PQputCopyData(target.nativeHandle(), buffer.constData(), int(buffer.size())) != 1) {
                    sqlite3_finalize(st);
                    return fail(QString::fromUtf8(PQerrorMessage(target.nativeHandle())));
                }
                buffer.clear();
            }
        }
        sqlite3_finalize(st);
        // The loop ends on an error as well as at the end of the table; only SQLITE_DONE means
        // that every row was read.
        if (rc != SQLITE_DONE)
            return fail(QString::fromUtf8(sqlite3_errmsg(db)));
        if ((!buffer.isEmpty() && PQputCopyData(target.nativeHandle(), buffer.constData(), int(buffer.size())) != 1)
            || PQputCopyEnd(target.nativeHandle(), nullptr) != 1)
            return fail(QString::fromUtf8(PQerrorMessage(target.nativeHandle())));
        PGresult *r;
        QString copyError;
        // The server reports rejected rows only now, after the data has been sent. Reading on to
        // null also frees the connection for the queries below.
        while ((r = PQgetResult(target.nativeHandle()))) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                copyError = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            PQclear(r);
        }
        if (!copyError.isEmpty())
            return fail(table + QStringLiteral(": ") + copyError);

        // The check: rows and currency totals, counted on both sides.
        CopiedTable t;
        t.table = table;
        QStringList srcAgg{QStringLiteral("COUNT(*)")}, dstAgg{QStringLiteral("COUNT(*)")};
        QStringList moneyCols;
        for (size_t i = 0; i < cols.size(); ++i) {
            if (kinds[i] != ColumnKind::Money)
                continue;
            moneyCols << cols[i];
            // Amounts are summed as whole ten-thousandths, so 19.99 counts as 199900 and the sums
            // carry no floating-point error that could make equal columns differ. COALESCE turns
            // the NULL sum of an empty table into 0 on both sides.
            srcAgg << QStringLiteral("COALESCE(SUM(CAST(round(%1 * 10000) AS INTEGER)), 0)").arg(quoted(cols[i]));
            dstAgg << QStringLiteral("COALESCE(SUM((%1 * 10000)::bigint), 0)").arg(quoted(cols[i]));
        }
        std::vector<qint64> srcValues;
        {
            const QByteArray q = QStringLiteral("SELECT %1 FROM %2").arg(srcAgg.join(QStringLiteral(", ")), quoted(table)).toUtf8();
            sqlite3_stmt *agg = nullptr;
            // A failure here leaves srcValues empty, which the size check below turns into an
            // error.
            if (sqlite3_prepare_v2(db, q.constData(), -1, &agg, nullptr) == SQLITE_OK && sqlite3_step(agg) == SQLITE_ROW)
                for (int i = 0; i < srcAgg.size(); ++i)
                    srcValues.push_back(sqlite3_column_int64(agg, i));
            sqlite3_finalize(agg);
        }
        ResultSet dst;
        if (!target.selectNative(QStringLiteral("SELECT %1 FROM %2").arg(dstAgg.join(QStringLiteral(", ")), pgTable), dst)
            || dst.rowCount() != 1 || srcValues.size() != size_t(dstAgg.size()))
            return fail(QStringLiteral("cannot count the rows of %1").arg(table));
        for (int i = 0; i < dstAgg.size(); ++i) {
            // Position 0 is the row count; from 1 on, the total at i belongs to moneyCols[i - 1].
            if (dst.value(0, i).toLongLong() != srcValues[size_t(i)])
                return fail(QStringLiteral("%1: %2 differs after the copy (%3 in the file, %4 on the server)")
                                .arg(table, i == 0 ? QStringLiteral("the row count") : moneyCols[i - 1])
                                .arg(srcValues[size_t(i)])
                                .arg(dst.value(0, i).toLongLong()));
            if (i > 0)
                t.moneyTotals << moneyCols[i - 1] + QLatin1Char('=') + QString::number(srcValues[size_t(i)]);
        }
        t.rows = rows;
        // Compares the rows the loop sent with SQLite's own count, as the check above compares
        // only the two counts.
        if (rows != srcValues[0])
            return fail(QStringLiteral("%1: %2 rows read, %3 counted").arg(table).arg(rows).arg(srcValues[0]));
        // Rows inserted later without an ID are numbered after the copied ones.
        QString idColumn;
        for (const QString &c : cols)
            if (c.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                idColumn = c;
        if (rows > 0 && !idColumn.isEmpty()) {
            // pg_get_serial_sequence() reads its first argument as an identifier, so the table
            // keeps its double quotes, but takes the second as a plain column name. Single quotes
            // are doubled because both stand inside string literals. With a highest ID of 57 the
            // next row gets 58; without a sequence s is NULL and setval() is not called.
            QString seqTable = pgTable;
            seqTable.replace(QLatin1Char('\''), QLatin1String("''"));
            QString seqColumn = idColumn;
            seqColumn.replace(QLatin1Char('\''), QLatin1String("''"));
            if (!target.executeNative(QStringLiteral("SELECT setval(s, (SELECT MAX(%1) FROM %2)) FROM "
                                                     "(SELECT pg_get_serial_sequence('%3', '%4') AS s) q WHERE s IS NOT NULL")
                                          .arg(quoted(idColumn), pgTable, seqTable, seqColumn)))
                return fail(target.lastError().message);
        }
        copied.push_back(std::move(t));
        if (onTable)
            onTable(int(copied.size()), int(tables.size()), copied.back());
    }
    if (!target.commit())
        return fail(target.lastError().message);
    // Filled only after the commit, so a failed copy leaves the caller's report as it was.
    if (report)
        *report = std::move(copied);
    return true;
}

} // namespace tyke
