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
    // In one transaction: takes a new record's ID (RecordID, the row's ID and
    // a proposed code follow it), runs beforePost (the editor's reads and
    // statements), the extra statements, posts the record and then afterPost
    // (the editor's own further writes). On any failure the database, the data
    // set, RecordID ("0" for a new record) and the counters are exactly as
    // before the call, so the same save can be tried again.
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
    bool takeNewId();

    EditRecordSet &m_data;
    EditMode m_mode;
    Inform m_inform;
    std::function<QString(const QString &)> m_captionOf;
    bool m_useCode = false;
    QString m_proposedCode; // the code the form was given when the record started
    QStringList m_context;
    int m_position = 0;
    int m_added = 0;
};

} // namespace tyke
