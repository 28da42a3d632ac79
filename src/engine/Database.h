// The statement services every form uses (OpenQuery, ExecuteSql, NextID, NewGuid,
// ServerTime, CodeFormula) over one connection, with the fixed failure messages
// shown through an injected handler.
#pragma once
#include "engine/Connection.h"

#include <QDateTime>
#include <functional>
#include <memory>

namespace tyke {

// Shows one information message captioned with the application title.
using MessageHandler = std::function<void(const QString &text)>;

namespace messages {
inline const QString kReadFailed = QStringLiteral("获取数据失败。请关闭系统稍候再试。");
inline const QString kWriteFailed = QStringLiteral("更新数据失败。请关闭系统稍候再试。");
inline const QString kIdFailed = QStringLiteral("与服务器联系失败。请关闭系统稍候再试。");
} // namespace messages

class Database {
public:
    Database(std::unique_ptr<Connection> connection, QString shortName, MessageHandler onMessage = {});

    const QString &shortName() const { return m_name; }
    Connection &connection() { return *m_conn; }
    void setMessageHandler(MessageHandler h) { m_onMessage = std::move(h); }

    // Reads into the shared query (query()); on failure shows the read message,
    // empties the shared query and returns false.
    bool OpenQuery(const QString &sql);
    const ResultSet &query() const { return m_shared; }
    // Reads into a query object of the caller's own, same messages.
    bool OpenQuery(const QString &sql, ResultSet &out);

    // One statement or a " GO " batch; the batch runs in one transaction and
    // nothing of it stays when a statement fails.
    bool ExecuteSql(const QString &sql);

    // MAX(ID)+1 of the table; 1 for an empty table; 0 when it cannot be told. On a
    // server, inside a save's transaction, no other desk gets the same ID before
    // that transaction ends.
    int NextID(const QString &table);
    static QString NewGuid();
    QDateTime ServerTime() { return m_conn->clock().now(); }
    // The code of a new record from the table's numbering formula (S_CodeFormula).
    QString CodeFormula(const QString &table, qint64 recordNumber);
    // Pure part of CodeFormula, for the formula text itself.
    static QString ApplyCodeFormula(const QString &init, const QDateTime &now, qint64 recordNumber);

    const EngineError &lastError() const { return m_conn->lastError(); }

private:
    void show(const QString &text) { if (m_onMessage) m_onMessage(text); }
    void restoreError(const EngineError &e) { m_conn->restoreError(e); }

    std::unique_ptr<Connection> m_conn;
    QString m_name;
    MessageHandler m_onMessage;
    ResultSet m_shared;
};

// Jet's date-time format patterns (yyyy, mm, dd, hh, nn, ss, ...) applied to a moment.
QString formatJetDateTime(const QDateTime &t, const QString &pattern);

} // namespace tyke
