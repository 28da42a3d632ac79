// One connection to a studio database on a PostgreSQL server (libpq): runs Jet
// SQL text through the translator for PostgreSQL, keeps translations and
// prepared statements, pushes a pinned clock to the server.
#pragma once
#include "engine/Clock.h"
#include "engine/ColumnKind.h"
#include "engine/EngineError.h"
#include "engine/JetTranslator.h"
#include "engine/ResultSet.h"

#include <QHash>
#include <QStringList>
#include <vector>
#include <QString>
#include <memory>

struct pg_conn;

namespace tyke {

class PgTranslator;
class PgTypes;

// Where the server is; an empty password lets libpq read ~/.pgpass.
struct PgServer {
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString database;
    QString user;
    QString password;
};

class PgConnection {
public:
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Connects and makes sure the collations and jet_* functions are there.
    static std::unique_ptr<PgConnection> open(const PgServer &server, QString *error = nullptr);

    bool select(const QString &jetSql, ResultSet &out);
    // One statement; rowsChanged receives the number of rows it changed.
    bool execute(const QString &jetSql, int *rowsChanged = nullptr);
    // Native PostgreSQL text, no translation; several statements may be given.
    bool executeNative(const QString &sql);
    bool selectNative(const QString &sql, ResultSet &out);

    // Nested transactions are savepoints.
    bool begin();
    bool commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    // The next free ID of a table (MAX(ID) + 1, 1 for an empty table; 0 on
    // failure). Inside a transaction it holds the table's ID lock until that
    // transaction ends, so two desks can never be handed the same ID: the second
    // waits for the first to commit and then sees its rows. Outside a
    // transaction it cannot promise that and refuses.
    qint64 nextId(const QString &table);

    // How the server spells a table or column name given in any case.
    QString canonicalName(const QString &name) const;
    // Tables and their columns (as spelled, in stored order).
    QStringList tables() const;
    std::vector<QString> columnsOf(const QString &table) const;

    Translation translate(const QString &jetSql);
    const EngineError &lastError() const { return m_error; }
    Clock &clock() { return m_clock; }
    ColumnKind columnKind(const QString &table, const QString &column) const;
    bool hasTable(const QString &table) const;
    // Drops cached translations, statements and column kinds (after DDL).
    void schemaChanged();
    pg_conn *nativeHandle() const { return m_pg; }

private:
    PgConnection();
    bool run(const QString &jetSql, ResultSet *out, int *rowsChanged);
    bool runNative(const QString &native, const std::vector<QVariant> &values, bool prepare, const QString &jetSql,
                   const std::vector<ColumnKind> &kinds, ResultSet *out, int *rowsChanged);
    bool pushClock();
    void setError(const QString &message, const QString &jet, const QString &native);

    pg_conn *m_pg = nullptr;
    Clock m_clock;
    EngineError m_error;
    int m_depth = 0;
    QString m_pushedClock;   // the value of tyke.now the server has
    std::unique_ptr<PgTypes> m_types;
    std::unique_ptr<PgTranslator> m_translator;
    QHash<QString, Translation> m_translations;
    QHash<QString, QByteArray> m_prepared;   // native text -> statement name
    int m_nextStatement = 0;
};

} // namespace tyke
