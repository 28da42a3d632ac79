#include "framework/RecordEditSession.h"

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Money.h"
#include "resources/StringTable.h"


namespace tyke {

RecordEditSession::RecordEditSession(EditRecordSet &data, EditMode mode, Inform inform)
    : m_data(data), m_mode(mode), m_inform(std::move(inform))
{
    m_context = {QStringLiteral("0"), QStringLiteral("0")};
}

void RecordEditSession::setContext(const QStringList &context)
{
    m_context = context;
    while (m_context.size() < 2)
        m_context << QStringLiteral("0");
    bool ok = false;
    m_position = m_context[0].toInt(&ok);
    if (!ok)
        m_position = 0;
    m_added = m_context[1].toInt(&ok);
    if (!ok)
        m_added = 0;
}

bool RecordEditSession::StartRecord()
{
    saved = false;
    RecordCode.clear();
    Database &db = m_data.database();
    switch (m_mode) {
    case EditMode::Add: {
        // The number is only looked at here (the table answers, the code the form
        // proposes); the record's ID is taken inside the save's transaction, so
        // two desks adding at once never get the same one.
        const int id = db.NextID(m_data.table());
        if (id <= 0) {
            if (m_inform)
                m_inform(messages::kIdFailed);
            return false;
        }
        RecordID = QStringLiteral("0");
        RecordGuid = Database::NewGuid();
        if (m_useCode)
            RecordCode = db.CodeFormula(m_data.table(), id);
        m_proposedCode = RecordCode;
        m_data.append();
        return true;
    }
    case EditMode::Change:
        if (!m_data.edit())
            return false;
        RecordID = m_data.value(QStringLiteral("ID")).toString();
        RecordGuid = m_data.value(QStringLiteral("GUID")).toString();
        return true;
    case EditMode::View:
        return true;
    }
    return true;
}

bool RecordEditSession::SaveRecord(const std::function<void(QString &extraSql)> &beforePost,
                                   const std::function<bool()> &afterPost)
{
    if (m_mode == EditMode::View)
        return true;
    Database &db = m_data.database();
    const EditRecordSet::Snapshot before = m_data.snapshot();
    const QStringList contextBefore = m_context;
    const QString idBefore = RecordID;
    const QString codeBefore = RecordCode;
    // Whatever fails, the form goes back to how it was before OK: the data set
    // still holds the pending row, a new record has no ID yet, and the next
    // attempt builds its statements afresh.
    auto fail = [&](const QString &message) {
        m_data.restore(before);
        m_context = contextBefore;
        RecordID = idBefore;
        RecordCode = codeBefore;
        ExtraSql.clear();
        if (!message.isEmpty() && m_inform)
            m_inform(message);
        return false;
    };
    // The new ID, the editor's reads and statements and the record stand or
    // fall together; the write lock is held from the first read on.
    Transaction tx(db.connection(), Transaction::Write);
    if (!tx.isActive())
        return fail(messages::kWriteFailed);
    if (m_mode == EditMode::Add && m_data.state() == EditRecordSet::State::Insert && !takeNewId()) {
        tx.rollback();
        return fail(messages::kIdFailed);
    }
    if (beforePost)
        beforePost(ExtraSql);
    ExtraSql += QLatin1Char(' ');
    if (!ExtraSql.trimmed().isEmpty() && !db.ExecuteSql(ExtraSql)) {
        tx.rollback();
        return fail(QString()); // the executor has shown its message
    }
    while (m_context.size() < 2)
        m_context << QStringLiteral("0");
    m_context[0] = QString::number(m_position);
    m_context[1] = QString::number(m_added);
    ExtraSql.clear();
    if (!m_data.post()) {
        tx.rollback();
        return fail(refusalMessage());
    }
    if (afterPost && !afterPost()) {
        tx.rollback();
        return fail(QString()); // the editor has said what failed
    }
    if (!tx.commit()) {
        tx.rollback();
        return fail(messages::kWriteFailed);
    }
    return true;
}

bool RecordEditSession::takeNewId()
{
    Database &db = m_data.database();
    const int id = db.NextID(m_data.table());
    if (id <= 0)
        return false;
    RecordID = QString::number(id);
    m_data.setValue(QStringLiteral("ID"), qint64(id));
    // The proposed code followed the number seen when the record started; a
    // code the person typed stays as typed.
    if (m_useCode) {
        const QString code = db.CodeFormula(m_data.table(), id);
        const QVariant shown = m_data.value(QStringLiteral("Code"));
        if (m_data.isChanged(QStringLiteral("Code")) && shown.toString() == m_proposedCode && code != m_proposedCode)
            m_data.setValue(QStringLiteral("Code"), code);
        RecordCode = code;
    }
    return true;
}

QString RecordEditSession::refusalMessage() const
{
    const QString field = m_data.refusedField();
    if (field.isEmpty())
        return messages::kWriteFailed;
    if (field == m_data.table())
        return Str(QStringLiteral("Grid/RowChanged"));
    const QString caption = m_captionOf ? m_captionOf(field) : QString();
    auto shown = [](const QVariant &v) {
        return v.isNull() || !v.isValid() ? QStringLiteral("空") : Money::fromVariant(v).toSqlText();
    };
    return Str(QStringLiteral("Grid/BalanceChanged"))
        .arg(caption.isEmpty() ? field : caption, shown(m_data.loadedValue(field)), shown(m_data.refusedStoredValue()));
}

bool RecordEditSession::Next(const std::function<bool()> &validateAndSave)
{
    if (!validateAndSave || !validateAndSave())
        return false;
    ++m_position;
    if (m_mode == EditMode::Add) {
        ++m_added;
    } else if (m_added < m_position) {
        m_mode = EditMode::Add;
    } else {
        m_data.next();
    }
    m_context[0] = QString::number(m_position);
    m_context[1] = QString::number(m_added);
    return StartRecord();
}

void RecordEditSession::Close()
{
    if (m_data.state() != EditRecordSet::State::Browse)
        m_data.cancel();
    if (m_mode == EditMode::Add && saved)
        m_data.last();
}

} // namespace tyke
