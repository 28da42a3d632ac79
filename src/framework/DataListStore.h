// The remembered entries of free-text fields (S_CustomizeData): what editors
// offer in their drop-downs and what the data-list dialog maintains.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace tyke {

class Database;

struct DataListEntry {
    qint64 id = 0;
    QString name;
    int list = 0;
};

// Kinds of drop-down filling: entries only, a blank first, "<全部>" first.
enum class DataListKind { EntriesOnly = 0, BlankFirst = 1, AllFirst = 2 };

class DataListStore {
public:
    explicit DataListStore(Database &db) : m_db(db) {}

    // The drop-down entries of a list (shipped and user entries), in list order;
    // empty when the list has none (then no blank or "<全部>" either).
    QStringList dropDownEntries(const QString &key, DataListKind kind, bool *ok = nullptr);
    // The entries the dialog shows: user entries only.
    QList<DataListEntry> userEntries(const QString &key, bool *ok = nullptr);

    // The new entry's ID, or 0 when it could not be written (message shown).
    qint64 insertEntry(const QString &key, const QString &name, int order);
    bool updateEntry(qint64 id, const QString &name, int order);
    bool deleteEntry(qint64 id);

    static QString dropDownStatement(const QString &key);
    static QString userEntriesStatement(const QString &key);
    static QString insertStatement(qint64 id, const QString &name, const QString &key, int order);
    static QString updateStatement(qint64 id, const QString &name, int order);
    static QString deleteStatement(qint64 id);

private:
    Database &m_db;
};

} // namespace tyke
