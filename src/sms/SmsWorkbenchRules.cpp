/*
 * Decides which workbench actions fit the current selection, and builds the statements, query and
 * column settings for the folder lists. Statement templates and captions come from the string
 * table; ids and quoted state texts are filled in here. The functions keep no state of their own
 * beyond tables built at first use, and nothing here runs a statement.
 */
#include "sms/SmsWorkbenchRules.h"

#include "engine/SqlText.h"
#include "resources/StringTable.h"
#include "sms/TdmSMS.h"

#include <QHash>
#include <QStringList>

namespace tyke {

namespace {
QString q(const char *key) { return Str(QStringLiteral("SmsSql/") + QLatin1String(key)); }
QString f(const char *key) { return Str(QStringLiteral("SmsForm/") + QLatin1String(key)); }

QString idList(const QList<qint64> &ids)
{
    QStringList parts;
    // The ids are integers and need no quoting. An empty list gives an empty text; offered asks
    // for at least one selected row before delete and resend.
    for (qint64 id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}
} // namespace

const QStringList &SmsWorkbenchRules::actionNames()
{
    // Built once, so the returned reference stays valid. The names must match those compared in
    // offered, where an unknown name is refused.
    static const QStringList names{
        "actNewAccount", "actEditAccount", "actDelAccount", "actBalance", "actSendSelf", "actSendAll", "actNewSMS",
        "actEditSMS", "actDelSMS", "actNewDraft", "actEditDraft", "actDelDraft", "actReSend", "actNewTel", "actSend",
        "actSaveDraft", "actCheck", "actClear", "actSelectAll", "actUnSelect", "actSendStandard", "actSendBirthday",
        "actSendSale", "actSendMember", "actExcel", "actPrint"};
    return names;
}

bool SmsWorkbenchRules::offered(const QString &a, const SmsWorkbenchState &s)
{
    using G = SmsWorkbenchState::Group;
    const bool messages = s.group == G::Messages;
    const bool phone = s.group == G::PhoneBook;
    const bool node = s.selectedNodes > 0;
    // Folder 0 marks an account node, so the row actions below need a real folder.
    const bool inFolder = messages && node && s.folder != 0;
    // These start something new and need no selection. The prefix test also takes longer names
    // that begin with actSendStandard.
    if (a == QLatin1String("actNewAccount") || a == QLatin1String("actNewTel") || a == QLatin1String("actNewSMS")
        || a == QLatin1String("actNewDraft") || a.startsWith(QLatin1String("actSendStandard"))
        || a == QLatin1String("actSendBirthday") || a == QLatin1String("actSendSale") || a == QLatin1String("actSendMember"))
        return true;
    // A selected folder node is enough here; it need not be the account node itself.
    if (a == QLatin1String("actEditAccount") || a == QLatin1String("actDelAccount") || a == QLatin1String("actBalance"))
        return messages && node;
    // Exactly one node, whereas actSendAll below depends on the number of accounts and not on the
    // selection.
    if (a == QLatin1String("actSendSelf"))
        return messages && s.selectedNodes == 1;
    if (a == QLatin1String("actSendAll"))
        return messages && s.accounts > 0;
    // Editing needs a single row; deleting takes one or more.
    if (a == QLatin1String("actEditSMS"))
        return inFolder && s.folder == smsfolder::Outbox && s.selectedRows == 1;
    // The deleted folder is included: there deleteStatement removes the rows for good.
    if (a == QLatin1String("actDelSMS"))
        return inFolder && s.folder != smsfolder::Drafts && s.selectedRows > 0;
    if (a == QLatin1String("actEditDraft"))
        return inFolder && s.folder == smsfolder::Drafts && s.selectedRows == 1;
    if (a == QLatin1String("actDelDraft"))
        return inFolder && s.folder == smsfolder::Drafts && s.selectedRows > 0;
    // A draft is sent by editing it: the drafts folder offers its own two actions only.
    if (a == QLatin1String("actReSend"))
        return inFolder && s.folder != smsfolder::Outbox && s.folder != smsfolder::Drafts && s.selectedRows > 0;
    if (a == QLatin1String("actSend") || a == QLatin1String("actSaveDraft") || a == QLatin1String("actCheck")
        || a == QLatin1String("actClear") || a == QLatin1String("actSelectAll") || a == QLatin1String("actUnSelect"))
        return phone;
    // The list is output as a whole, so no row has to be selected.
    if (a == QLatin1String("actExcel") || a == QLatin1String("actPrint"))
        return inFolder;
    return false;
}

QString SmsWorkbenchRules::deleteStatement(int folder, const QList<qint64> &ids)
{
    // The text of the sending state goes into the statement so that it can spare messages being
    // sent.
    const QString sending = sql::quote(Str(QStringLiteral("Sms/Sending")));
    // Both values go in with one arg call, so a percent sign in the state text is not taken for a
    // placeholder.
    return (folder == smsfolder::Deleted ? q("DeleteForGood") : q("MoveToDeleted")).arg(idList(ids), sending);
}

QString SmsWorkbenchRules::resendStatement(const QList<qint64> &ids)
{
    return q("Resend").arg(idList(ids), sql::quote(Str(QStringLiteral("Sms/Sending"))));
}

GridQuery SmsWorkbenchRules::folderQuery(qint64 accountId, int folder, const QString &condition)
{
    GridQuery g;
    g.selectList = q("FolderColumns");
    // The condition is appended as it stands, after the placeholders are filled: it must bring its
    // own joining word and space, and percent signs in it are left alone.
    g.source = q("FolderSource").arg(QString::number(accountId), QString::number(folder)) + condition;
    // The highest ID comes first, and the same column identifies a row.
    g.order = QStringLiteral("ID DESC");
    g.keyExpression = QStringLiteral("ID");
    return g;
}

void SmsWorkbenchRules::adjustColumn(GridColumn &c)
{
    // The column list names each shown column after its field ("Mobile AS 移动电话").
    static const QHash<QString, QString> fieldOf = [] {
        // Maps shown heading to field name. The list is split at every comma, so a column
        // expression containing one would not be found; parts without exactly one " AS " are
        // skipped.
        QHash<QString, QString> out;
        for (const QString &part : q("FolderColumns").split(QLatin1Char(','))) {
            const QStringList sides = part.split(QStringLiteral(" AS "));
            if (sides.size() == 2)
                out.insert(sides[1].trimmed(), sides[0].trimmed());
        }
        return out;
    }();
    static const QHash<QString, int> widths{{QStringLiteral("Mobile"), 180}, {QStringLiteral("Message"), 420},
                                            {QStringLiteral("CreateDate"), 130}, {QStringLiteral("Timing"), 130},
                                            {QStringLiteral("State"), 150}};
    // The column arrives under its shown heading. A heading not in the list leaves the column
    // unchanged.
    const QString field = fieldOf.value(c.field);
    if (field.isEmpty())
        return;
    // Times keep their minutes: their kind stays open so that they show them.
    const bool time = field == QLatin1String("CreateDate") || field == QLatin1String("Timing");
    c.kind = time ? ColumnKind::Unknown : ColumnKind::Text;
    // Filters must name the database field, not the heading.
    c.filterExpression = field;
    // A field without an entry in the table keeps the width it had.
    c.width = widths.value(field, c.width);
}

QString SmsWorkbenchRules::folderCaption(int folder)
{
    switch (folder) {
    case smsfolder::Outbox: return f("Outbox");
    case smsfolder::Sent: return f("Sent");
    case smsfolder::Drafts: return f("Drafts");
    case smsfolder::Deleted: return f("Deleted");
    case smsfolder::Failed: return f("Failed");
    // Covers folder 0, the account node, which has no folder caption.
    default: return QString();
    }
}

const QList<int> &SmsWorkbenchRules::folders()
{
    // A folder added here also needs a case in folderCaption, or it would appear without a name.
    static const QList<int> list{smsfolder::Outbox, smsfolder::Sent, smsfolder::Drafts, smsfolder::Deleted, smsfolder::Failed};
    return list;
}

} // namespace tyke
