/*
 * Runs Jet SQL over one owned Connection and turns engine failures into fixed user messages, while
 * the engine's own error stays readable through lastError(). Reads fill either the shared result
 * or the caller's; writes run singly or as a batch in one transaction. A new record typically
 * takes its number from NextID, which CodeFormula then combines with the connection's clock and a
 * stored formula to build the record's code.
 */
#include "engine/Database.h"

#include "engine/JetFormat.h"
#include "engine/PgConnection.h"
#include "engine/SqlText.h"
#include <QUuid>

namespace tyke {

Database::Database(std::unique_ptr<Connection> connection, QString shortName, MessageHandler onMessage)
    : m_conn(std::move(connection)), m_name(std::move(shortName)), m_onMessage(std::move(onMessage))
{
}

bool Database::OpenQuery(const QString &sql)
{
    if (!m_conn->select(sql, m_shared)) {
        m_shared = ResultSet();
        show(messages::kReadFailed);
        return false;
    }
    return true;
}

bool Database::OpenQuery(const QString &sql, ResultSet &out)
{
    if (!m_conn->select(sql, out)) {
        out = ResultSet();
        show(messages::kReadFailed);
        return false;
    }
    return true;
}

bool Database::ExecuteSql(const QString &sql)
{
    const QStringList pieces = sql::splitBatch(sql);
    // Text with no statement in it counts as success and never reaches the engine.
    if (pieces.isEmpty())
        return true;
    if (pieces.size() == 1) {
        if (!m_conn->execute(pieces.front())) {
            show(messages::kWriteFailed);
            return false;
        }
        return true;
    }
    // If the caller already has a transaction open, this one is a savepoint, so a failing batch
    // undoes its own statements and leaves the caller's earlier ones pending.
    Transaction tx(*m_conn);
    if (!tx.isActive()) {
        show(messages::kWriteFailed);
        return false;
    }
    for (const QString &piece : pieces) {
        if (!m_conn->execute(piece)) {
            // Undo before the message, keeping the engine's error for diagnostics.
            const EngineError failed = m_conn->lastError();
            tx.rollback();
            restoreError(failed);
            show(messages::kWriteFailed);
            return false;
        }
    }
    if (!tx.commit()) {
        show(messages::kWriteFailed);
        return false;
    }
    return true;
}

int Database::NextID(const QString &table)
{
    const QString t = table.trimmed();
    // An unknown table gives 0 without a message, and its name never gets into the SQL text below.
    if (!m_conn->hasTable(t))
        return 0;
    PgConnection *server = m_conn->serverConnection();
    if (server && server->transactionDepth() > 0) {
        // Another desk may be saving into the same table: the server hands out
        // IDs under a lock held until this save's transaction ends. Outside a
        // save the ID read below is only shown (an editor's provisional number).
        const qint64 id = server->nextId(t);
        // nextId() was called on the server connection directly, so its error has to be copied
        // over for lastError() to report it.
        m_conn->restoreError(server->lastError());
        if (id <= 0) {
            show(messages::kIdFailed);
            return 0;
        }
        return int(id);
    }
    ResultSet rs;
    if (!m_conn->select(QStringLiteral("SELECT MAX(ID) AS MaxID FROM ") + t, rs)) {
        show(messages::kIdFailed);
        return 0;
    }
    if (rs.isEmpty())
        return 0;
    return int(rs.integer(0, QStringLiteral("MaxID")) + 1);
}

QString Database::NewGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString Database::CodeFormula(const QString &table, qint64 recordNumber)
{
    ResultSet rs;
    // A failed read and a table without a formula both give an empty code, and neither shows a
    // message.
    if (!m_conn->select(QStringLiteral("SELECT Init FROM S_CodeFormula WHERE TableName = ") + sql::quote(table), rs)
        || rs.isEmpty())
        return QString();
    return ApplyCodeFormula(rs.text(0, QStringLiteral("Init")), ServerTime(), recordNumber);
}

QString Database::ApplyCodeFormula(const QString &init, const QDateTime &now, qint64 recordNumber)
{
    QString out;
    // Items read kind,argument,length. For record 37 in 2024, "0,AB,2|1,yyyy,2|2,x,4" gives "AB",
    // "24" and "0037", joined as AB240037. Malformed items are skipped and the rest still count.
    for (const QString &item : init.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (parts.size() != 3)
            continue;
        bool okKind = false, okLen = false;
        const int kind = parts[0].trimmed().toInt(&okKind);
        const int length = parts[2].trimmed().toInt(&okLen);
        if (!okKind || !okLen || length < 0)
            continue;
        const QString arg = parts[1];
        switch (kind) {
        case 0:
            out += arg.right(length);
            break;
        case 1:
            out += formatJetDateTime(now, arg).right(length);
            break;
        case 2: {
            const QString n = QString::number(recordNumber);
            // Length is a minimum here: with length 4, 12345 stays whole, whereas the other kinds
            // keep only their rightmost characters.
            out += n.size() < length ? n.rightJustified(length, QLatin1Char('0')) : n;
            break;
        }
        default:
            break;
        }
    }
    return out;
}

QString formatJetDateTime(const QDateTime &t, const QString &pattern)
{
    // The same mask rules as FORMAT() in statements.
    jetdate::Moment m;
    m.day = jetdate::dayFromCivil(t.date().year(), t.date().month(), t.date().day());
    // Whole seconds since midnight; milliseconds are dropped, so 01:00:01.900 becomes 3601.
    m.second = t.time().msecsSinceStartOfDay() / 1000;
    return jetformat::formatDate(m, pattern);
}

} // namespace tyke
