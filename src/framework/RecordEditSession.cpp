#include "framework/RecordEditSession.h"

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Money.h"
#include "engine/WriteTransaction.h"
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
        const int id = db.NextID(m_data.table());
        if (id <= 0) {
            if (m_inform)
                m_inform(messages::kIdFailed);
            return false;
        }
        RecordID = QString::number(id);
        RecordGuid = Database::NewGuid();
        if (m_useCode)
            RecordCode = db.CodeFormula(m_data.table(), id);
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
    // still holds the pending row, and the next attempt builds its statements afresh.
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
    // The editor's own statements, every read and ID they depend on, and the
    // record stand or fall together. The file's write lock is taken at once, so a
    // second desk saving meanwhile waits and then reads the first one's rows,
    // rather than failing at its first write on what it read before.
    Connection &conn = db.connection();
    Transaction tx(conn, writeKind(conn));
    if (!tx.isActive())
        return fail(messages::kWriteFailed);
    if (m_mode == EditMode::Add && !takeRecordId()) {
        tx.rollback();
        return fail(QString()); // the allocation has shown its message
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

bool RecordEditSession::takeRecordId()
{
    // The ID shown since the record started is provisional: another desk may have
    // saved under it meanwhile. Taken again here, inside the save's transaction.
    Database &db = m_data.database();
    const int id = db.NextID(m_data.table());
    if (id <= 0)
        return false;
    const QString idText = QString::number(id);
    if (idText == RecordID)
        return true;
    if (m_data.value(QStringLiteral("ID")).toString() == RecordID)
        m_data.setValue(QStringLiteral("ID"), id);
    if (m_useCode && !RecordCode.isEmpty()) {
        // A number made from the ID follows it, unless the person typed another.
        const QString code = db.CodeFormula(m_data.table(), id);
        if (m_data.value(QStringLiteral("Code")).toString() == RecordCode)
            m_data.setValue(QStringLiteral("Code"), code);
        RecordCode = code;
    }
    RecordID = idText;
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
