// The record protocol of an editor page, without a window: starting a record
// (ID, GUID, code), saving it with the editor's extra statements in one
// transaction, and moving on to the next record.
#pragma once
#include "framework/EditRecordSet.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tyke {

class Database;

enum class EditMode { Add = 1, Change = 4, View = 6 };

class RecordEditSession {
public:
    using Inform = std::function<void(const QString &text)>;

    RecordEditSession(EditRecordSet &data, EditMode mode, Inform inform);

    EditMode mode() const { return m_mode; }
    void setMode(EditMode mode) { m_mode = mode; }
    EditRecordSet &data() { return m_data; }
    void setUseCode(bool useCode) { m_useCode = useCode; }

    // The opener's context: entries 0 and 1 are the navigation counters.
    QStringList &context() { return m_context; }
    void setContext(const QStringList &context);
    int position() const { return m_position; }
    int added() const { return m_added; }

    // Prepares the record for the mode; false when no ID could be allocated
    // (the contact-failure message has been shown and no row was added).
    bool StartRecord();
    // In one transaction: a new record takes its ID again (RecordID, the data
    // set's ID and a code made from it follow when another save took the one
    // shown), beforePost builds the extra statements, they run, the record is
    // posted and afterPost (the editor's own further writes) runs. On any failure
    // the database, the data set, RecordID and the counters are exactly as before
    // the call, so the same save can be tried again.
    bool SaveRecord(const std::function<void(QString &extraSql)> &beforePost,
                    const std::function<bool()> &afterPost = {});
    // The caption of a column in messages (the field's display name); the
    // column name itself when not set.
    void setCaptionOf(std::function<QString(const QString &field)> captionOf) { m_captionOf = std::move(captionOf); }
    // After a successful save: counts it and starts the next (new) record.
    bool Next(const std::function<bool()> &validateAndSave);
    // The editor closes: keeps what was saved and drops an unsaved row.
    void Close();

    QString RecordID;
    QString RecordGuid;
    QString RecordCode;
    QString ExtraSql;
    bool saved = false;

private:
    QString refusalMessage() const;
    bool takeRecordId();

    EditRecordSet &m_data;
    EditMode m_mode;
    Inform m_inform;
    std::function<QString(const QString &)> m_captionOf;
    bool m_useCode = false;
    QStringList m_context;
    int m_position = 0;
    int m_added = 0;
};

} // namespace tyke
