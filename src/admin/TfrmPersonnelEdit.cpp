/*
 * Edits one staff record: the constructor builds the form, open starts the session, RecordStarted
 * fills the widgets, and ValidateAndSave checks them and copies them into the record set before
 * SaveRecord. The department id, the two lists of group ids and the flags for showing and changing
 * groups live beside the widgets and must be kept in step with them. RecordStarted has to run
 * before a save, because the save reads those lists and flags. Login names are checked twice,
 * before the save and again in AfterPost, and passwords enter the record only as a hash.
 */
#include "admin/TfrmPersonnelEdit.h"

#include "admin/PersonnelRules.h"
#include "admin/TfrmDepartmentPicker.h"
#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/CaptionText.h"
#include "framework/CollapsibleGroup.h"
#include "framework/EditRecordSet.h"
#include "framework/EditorRegistry.h"
#include "framework/FrameworkContext.h"
#include "members/MemberRules.h"
#include "members/PinyinInitials.h"
#include "resources/StringTable.h"
#include "rights/RightGroupEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace tyke {

namespace {
QString p(const char *key) { return Str(QStringLiteral("Personnel/") + QLatin1String(key)); }
const QString kTable = QStringLiteral("U_Personnel");
// Stands for "no birthday" in the date box, which cannot be empty. dateOf turns it back into NULL,
// so this very day cannot be stored as a birthday.
const QDate kNoDate(1900, 1, 1);

QVariant dateOf(const QDateEdit *e) { return e->date() == kNoDate ? QVariant() : QVariant(e->date()); }
// Text from an editor: trimmed, blank as NULL.
QVariant textValue(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}
} // namespace

TfrmPersonnelEdit::TfrmPersonnelEdit(FrameworkContext &context, QWidget *parent) : TfrmEdit(context, parent)
{
    QWidget *in = basicGroup->content();
    basicGroup->header()->setText(QStringLiteral("◆ ") + p("GroupBasic"));
    auto line = [](QWidget *parentWidget) { return new QLineEdit(parentWidget); };
    edtCode = line(in);
    edtName = line(in);
    cmbSex = new QComboBox(in);
    for (const QString &sex : p("SexList").split(QLatin1Char(',')))
        cmbSex->addItem(sex);
    edtBirthday = new QDateEdit(in);
    edtBirthday->setCalendarPopup(true);
    edtBirthday->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // QDateEdit shows its special value text only at the minimum date, so the minimum must stay
    // equal to kNoDate for a missing birthday to look blank.
    edtBirthday->setMinimumDate(kNoDate);
    edtBirthday->setMaximumDate(QDate(2079, 6, 6));
    edtBirthday->setSpecialValueText(QStringLiteral(" "));
    edtBirthday->setDate(kNoDate);
    edtDepartment = line(in);
    edtDepartment->setReadOnly(true);
    btnDepartment = new QPushButton(p("Choose"), in);
    btnDepartment->setToolTip(p("ChooseHint"));
    btnDepartment->setFixedWidth(32);
    auto *deptRow = new QWidget(in);
    auto *dl = new QHBoxLayout(deptRow);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(edtDepartment, 1);
    dl->addWidget(btnDepartment);
    edtMobel = line(in);
    edtTel = line(in);
    edtCardNo = line(in);
    edtRoyalty = line(in);
    // Up to six digits, then optionally a point and up to four more: 12.5 is accepted, while a
    // minus sign or a seventh leading digit cannot be typed. An empty box passes too and is saved
    // as NULL.
    edtRoyalty->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}(\\.[0-9]{0,4})?")), edtRoyalty));
    edtRoyalty->setAlignment(Qt::AlignRight);

    addRow(basicGroup, QStringLiteral("Code"), edtCode);
    addRow(basicGroup, QStringLiteral("Name"), edtName, true);
    addRow(basicGroup, QStringLiteral("Sex"), cmbSex);
    addRow(basicGroup, QStringLiteral("Birthday"), edtBirthday);
    addRow(basicGroup, QStringLiteral("Department"), deptRow, true);
    addRow(basicGroup, QStringLiteral("Mobel"), edtMobel);
    addRow(basicGroup, QStringLiteral("Tel"), edtTel);
    addRow(basicGroup, QStringLiteral("CardNo"), edtCardNo);
    addRow(basicGroup, QStringLiteral("Royalty"), edtRoyalty);

    grpLogin = addGroup(p("GroupLogin"));
    QWidget *lin = grpLogin->content();
    edtLoginName = line(lin);
    edtPassword = line(lin);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtConfirm = line(lin);
    edtConfirm->setEchoMode(QLineEdit::Password);
    cmbQueryGroup = new QComboBox(lin);
    cmbWorkGroup = new QComboBox(lin);
    lblGroupsLocked = new QLabel(p("GroupsLocked"), lin);
    lblGroupsLocked->setWordWrap(true);
    lblGroupsLocked->setStyleSheet(QStringLiteral("color: #8a5a00;"));
    addRow(grpLogin, QStringLiteral("LoginName"), edtLoginName);
    addRow(grpLogin, QStringLiteral("Password"), edtPassword);
    addRow(grpLogin, QStringLiteral("Confirm"), edtConfirm);
    addRow(grpLogin, QStringLiteral("QueryGroup"), cmbQueryGroup);
    addRow(grpLogin, QStringLiteral("WorkGroup"), cmbWorkGroup);
    grpLogin->form()->addRow(QString(), lblGroupsLocked);

    grpOther = addGroup(p("GroupOther"));
    memRemark = new QPlainTextEdit(grpOther->content());
    memRemark->setFixedHeight(90);
    addRow(grpOther, QStringLiteral("Remark"), memRemark);

    bindEditor(edtName, QStringLiteral("Name"), BoundEditorKind::Text);
    // What a widget still shows as it was loaded is not written back.
    bindEditor(edtCode, QStringLiteral("Code"));
    bindEditor(cmbSex, QStringLiteral("Sex"));
    bindEditor(edtBirthday, QStringLiteral("Birthday"));
    bindEditor(edtDepartment, QStringLiteral("Department"));
    bindEditor(edtMobel, QStringLiteral("Mobel"));
    bindEditor(edtTel, QStringLiteral("Tel"));
    bindEditor(edtCardNo, QStringLiteral("CardNo"));
    bindEditor(edtRoyalty, QStringLiteral("Royalty"));
    bindEditor(edtLoginName, QStringLiteral("LoginName"));
    bindEditor(cmbQueryGroup, QStringLiteral("QueryID"));
    bindEditor(cmbWorkGroup, QStringLiteral("WorkID"));
    bindEditor(memRemark, QStringLiteral("Remark"));
    connect(btnDepartment, &QPushButton::clicked, this, &TfrmPersonnelEdit::chooseDepartment);
}

TfrmPersonnelEdit::~TfrmPersonnelEdit() = default;

void TfrmPersonnelEdit::Register()
{
    EditorRegistry::add(kTable, [](FrameworkContext &context, QWidget *parent) -> TfrmEdit * {
        return new TfrmPersonnelEdit(context, parent);
    });
}

// For an existing person the record set is narrowed to that one id before the base class takes
// ownership of it; for a new person no row is chosen and recordId is not used. The set must not be
// touched here after the move. The result tells whether editing has really begun.
bool TfrmPersonnelEdit::open(EditMode mode, qint64 recordId, const QStringList &context)
{
    auto set = std::make_unique<EditRecordSet>(*m_ctx.db, kTable);
    if (mode != EditMode::Add)
        set->setRows({recordId}, 0);
    TfrmEdit::open(std::move(set), kTable + QLatin1Char('.') + kTable, mode, context);
    return startEditing();
}

// The catalogue's display name comes first; without a catalogue, or with no name for the field,
// the string table entry of the same name is used. Refusal messages call this as well, so they
// name a field just as its label does.
QString TfrmPersonnelEdit::caption(const QString &field) const
{
    const QString c = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayName(kTable, field) : QString();
    return c.isEmpty() ? p(field.toLatin1().constData()) : CleanCaption(c);
}

// The label is remembered under the field name so that RecordStarted can hide it together with its
// editor. The name must be unique in the form, since a second row with the same one would replace
// the first entry.
QLabel *TfrmPersonnelEdit::addRow(CollapsibleGroup *group, const QString &field, QWidget *editor, bool required)
{
    auto *label = new QLabel(caption(field) + (required ? QStringLiteral("*:") : QStringLiteral(":")), group->content());
    label->setBuddy(editor);
    group->form()->addRow(label, editor);
    m_labelOf.insert(field, label);
    return label;
}

// Keeps the box and the id list parallel: position n in one belongs to position n in the other.
// Position 0 is a blank entry with id 0, meaning no group. If the groups are read as 3 and 7, ids
// becomes 0, 3, 7 and choosing the third entry gives 7. A failed read leaves just the blank entry.
void TfrmPersonnelEdit::fillGroups(QComboBox *box, QStringList *ids, const QString &sqlKey)
{
    box->clear();
    ids->clear();
    box->addItem(QString());
    ids->append(QStringLiteral("0"));
    ResultSet rs;
    if (m_ctx.db->OpenQuery(p(sqlKey.toLatin1().constData()), rs))
        for (int r = 0; r < rs.rowCount(); ++r) {
            box->addItem(rs.text(r, QStringLiteral("Name")));
            ids->append(QString::number(rs.integer(r, QStringLiteral("ID"))));
        }
}

// Settles first what this person may see and change, then fills the group lists, and only then
// loads the values, because the stored group ids are looked up in those lists.
void TfrmPersonnelEdit::RecordStarted()
{
    const bool add = mode() == EditMode::Add;
    const bool useCode = m_ctx.option(QStringLiteral("UseCode")) == QLatin1String("True");
    edtCode->setVisible(useCode);
    m_labelOf.value(QStringLiteral("Code"))->setVisible(useCode);
    m_groupsShown = m_ctx.option(QStringLiteral("UseRight")) == QLatin1String("True");
    // Staff editing alone does not let anyone hand out rights, their own least of all.
    m_groupsEditable = m_groupsShown && RightGroupEdit::mayAssignGroups(m_ctx.rights, true);
    for (const char *f : {"QueryGroup", "WorkGroup"})
        m_labelOf.value(QLatin1String(f))->setVisible(m_groupsShown);
    cmbQueryGroup->setVisible(m_groupsShown);
    cmbWorkGroup->setVisible(m_groupsShown);
    cmbQueryGroup->setEnabled(m_groupsEditable);
    cmbWorkGroup->setEnabled(m_groupsEditable);
    // The notice appears only where the groups can be seen but not changed; with rights switched
    // off there is nothing to explain.
    lblGroupsLocked->setVisible(m_groupsShown && !m_groupsEditable);
    fillGroups(cmbQueryGroup, &m_queryIds, QStringLiteral("QueryGroupsSql"));
    fillGroups(cmbWorkGroup, &m_workIds, QStringLiteral("WorkGroupsSql"));

    const EditRecordSet &r = *data();
    auto text = [&](const char *f) { return r.value(QLatin1String(f)).toString(); };
    edtCode->setText(add ? session()->RecordCode : text("Code"));
    edtName->setText(text("Name"));
    cmbSex->setCurrentText(text("Sex"));
    const QVariant b = r.value(QStringLiteral("Birthday"));
    // The birthday may arrive with a time of day or as a plain date; both end as a date, and a
    // missing one as kNoDate.
    const QDate bd = b.typeId() == QMetaType::QDateTime ? b.toDateTime().date() : b.toDate();
    edtBirthday->setDate(bd.isValid() ? bd : kNoDate);
    m_departmentId = r.value(QStringLiteral("DepartmentID")).toLongLong();
    edtDepartment->setText(text("Department"));
    edtMobel->setText(text("Mobel"));
    edtTel->setText(text("Tel"));
    edtCardNo->setText(text("CardNo"));
    const QVariant royalty = r.value(QStringLiteral("Royalty"));
    // NULL is shown as an empty box and not as 0, so that no royalty and a royalty of zero stay
    // apart when saved.
    edtRoyalty->setText(royalty.isNull() || !royalty.isValid() ? QString() : QString::number(royalty.toDouble()));
    edtLoginName->setText(text("LoginName"));
    memRemark->setPlainText(text("Remark"));
    // The password is never shown; left empty it stays as stored.
    edtPassword->clear();
    edtConfirm->clear();
    edtPassword->setPlaceholderText(add ? QString() : p("PasswordKept"));
    edtConfirm->setPlaceholderText(add ? QString() : p("PasswordKept"));
    // A stored id of 7 in the list 0, 3, 7 gives position 2. NULL counts as 0 and gives the blank
    // entry, and an id no longer in the list (-1) falls back to it too.
    const int qi = int(m_queryIds.indexOf(QString::number(r.value(QStringLiteral("QueryID")).toLongLong())));
    const int wi = int(m_workIds.indexOf(QString::number(r.value(QStringLiteral("WorkID")).toLongLong())));
    cmbQueryGroup->setCurrentIndex(add || qi < 0 ? 0 : qi);
    cmbWorkGroup->setCurrentIndex(add || wi < 0 ? 0 : wi);

    const QStringList ctx = context();
    // Entries 4 and 5 are used only together. With "12" and "Sales" the new person starts in
    // department 12; an empty entry or "0" leaves the department to be chosen by hand.
    if (add && ctx.size() > 5 && !ctx[4].isEmpty() && ctx[4] != QLatin1String("0"))
        setDepartment(ctx[4].toLongLong(), ctx[5]);
    edtName->setFocus();
}

void TfrmPersonnelEdit::setDepartment(qint64 id, const QString &name)
{
    m_departmentId = id;
    edtDepartment->setText(name);
}

// The present department is preselected if the picker can find it; otherwise the picker opens with
// no choice made. Cancelling, or ending without a chosen department, leaves the old one in place.
void TfrmPersonnelEdit::chooseDepartment()
{
    TfrmDepartmentPicker picker(*m_ctx.db, this);
    picker.select(m_departmentId);
    const bool ok = pickerRun ? pickerRun(picker) : picker.exec() == QDialog::Accepted;
    if (ok && picker.chosenId() > 0)
        setDepartment(picker.chosenId(), picker.chosenName());
}

// Returns false in every case, so a check can refuse and leave in one statement. The focus is set
// before the message, so the person is back at the offending widget once it is closed.
bool TfrmPersonnelEdit::refuse(QWidget *focus, const QString &text)
{
    if (focus)
        focus->setFocus();
    ShowInformation(this, text);
    return false;
}

// Copies the widgets into the record set without checking them; ValidateAndSave must have accepted
// them first. Password, right groups and the fields of a new record are left to the caller, as
// they depend on mode and rights.
void TfrmPersonnelEdit::storeFields()
{
    EditRecordSet &r = *data();
    const QString name = edtName->text().trimmed();
    r.setValue(QStringLiteral("Name"), textValue(name));
    r.setValue(QStringLiteral("PYCode"), textValue(PinyinInitials(name)));
    // Asks whether the box is hidden within this form, not whether the form is on screen. With
    // codes switched off, the stored code is left alone instead of being overwritten by a box
    // nobody can see.
    if (edtCode->isVisibleTo(this))
        r.setValue(QStringLiteral("Code"), textValue(edtCode->text()));
    r.setValue(QStringLiteral("Sex"), textValue(cmbSex->currentText()));
    const QVariant birthday = dateOf(edtBirthday);
    r.setValue(QStringLiteral("Birthday"), birthday);
    // The age is worked out from the server's date, so a wrong clock on the desk does not matter.
    // It is the age on the day of saving, and it becomes NULL together with the birthday.
    r.setValue(QStringLiteral("Age"),
                 birthday.isNull() ? QVariant() : QVariant(memberAge(birthday.toDate(), m_ctx.db->ServerTime().date())));
    r.setValue(QStringLiteral("DepartmentID"), m_departmentId);
    r.setValue(QStringLiteral("Department"), textValue(edtDepartment->text()));
    r.setValue(QStringLiteral("Mobel"), textValue(edtMobel->text()));
    r.setValue(QStringLiteral("Tel"), textValue(edtTel->text()));
    r.setValue(QStringLiteral("CardNo"), textValue(edtCardNo->text()));
    const QString royalty = edtRoyalty->text().trimmed();
    r.setValue(QStringLiteral("Royalty"), royalty.isEmpty() ? QVariant() : QVariant(royalty.toDouble()));
    r.setValue(QStringLiteral("LoginName"), textValue(edtLoginName->text()));
    r.setValue(QStringLiteral("Remark"), textValue(memRemark->toPlainText()));
}

// Every check comes before storeFields, so a refused entry leaves the record set untouched. The
// password check comes last and also yields the hash, which is written only after the other
// fields.
bool TfrmPersonnelEdit::ValidateAndSave()
{
    if (!data() || !session())
        return false;
    const bool add = mode() == EditMode::Add;
    if (edtName->text().trimmed().isEmpty())
        return refuse(edtName, Str(QStringLiteral("RightEdit/RequiredFormat")).arg(caption(QStringLiteral("Name"))));
    // Asked here for the person's sake; asked again inside the save, where it counts.
    bool readOk = true;
    // A new person has no row yet, hence 0; for an existing one the own id goes along, so that
    // keeping one's login name is not taken for a clash.
    if (PersonnelRules::loginTaken(*m_ctx.db, edtLoginName->text(), add ? 0 : recordId(), &readOk))
        return refuse(edtLoginName, p("LoginTaken").arg(caption(QStringLiteral("LoginName"))));
    // If the login names could not be read, nothing is known about a clash, so the save stops here
    // instead of going on.
    if (!readOk)
        return false;
    // Both id and name are required, because both are stored in the record.
    if (m_departmentId <= 0 || edtDepartment->text().trimmed().isEmpty())
        return refuse(btnDepartment, Str(QStringLiteral("RightEdit/RequiredFormat")).arg(caption(QStringLiteral("Department"))));
    QString hash;
    const PersonnelRules::PasswordAction pw = PersonnelRules::passwordToStore(edtPassword->text(), edtConfirm->text(), &hash);
    if (pw == PersonnelRules::PasswordAction::Mismatch)
        return refuse(edtConfirm, p("ConfirmMismatch"));
    if (pw == PersonnelRules::PasswordAction::HashFailed)
        return refuse(edtPassword, p("HashFailed"));

    storeFields();
    EditRecordSet &r = *data();
    // Only a typed password is written: an untouched field keeps the stored hash.
    if (pw == PersonnelRules::PasswordAction::Store)
        r.setValue(QStringLiteral("Password"), hash);
    if (add) {
        // Id and GUID were already given out with the session, so the new row is stored under the
        // id that recordId reports, and AfterPost can check against it.
        r.setValue(QStringLiteral("ID"), recordId());
        r.setValue(QStringLiteral("GUID"), session()->RecordGuid);
        r.setValue(QStringLiteral("Closed"), 0);
        r.setValue(QStringLiteral("CreateDate"), m_ctx.db->ServerTime());
        r.setValue(QStringLiteral("OperatorID"), m_ctx.personnelId);
        ResultSet who;
        // The operator's name is an extra beside the id: if it cannot be read, the record is still
        // saved with OperatorID alone.
        if (m_ctx.db->OpenQuery(p("OperatorSql").arg(m_ctx.personnelId), who) && !who.isEmpty())
            r.setValue(QStringLiteral("Operator"), who.text(0, QStringLiteral("Name")));
        if (!m_groupsShown) {
            // Without rights everybody takes part as the built-in groups.
            r.setValue(QStringLiteral("WorkID"), 1);
            r.setValue(QStringLiteral("QueryID"), 1);
            r.setValue(QStringLiteral("ViewID"), 1);
        }
    }
    // Right groups are written only by those who may assign them.
    if (m_groupsEditable) {
        // The list position is turned back into a group id. The blank entry gives 0 and is skipped
        // below, so leaving it chosen does not clear a stored group, even one that is no longer in
        // the list.
        const qint64 query = m_queryIds.value(cmbQueryGroup->currentIndex()).toLongLong();
        const qint64 work = m_workIds.value(cmbWorkGroup->currentIndex()).toLongLong();
        if (query > 0)
            r.setValue(QStringLiteral("QueryID"), query);
        if (work > 0)
            r.setValue(QStringLiteral("WorkID"), work);
        // ViewID follows the other two: it is set only when one of them has really changed, so
        // saving a new phone number does not touch it.
        if (r.isChanged(QStringLiteral("QueryID")) || r.isChanged(QStringLiteral("WorkID")))
            r.setValue(QStringLiteral("ViewID"), 1);
    } else if (!add) {
        for (const char *f : {"QueryID", "WorkID", "ViewID"})
            r.keepLoaded(QLatin1String(f));
    }
    if (!SaveRecord())
        return false;
    // Cleared only after a successful save. Otherwise the typed password would stay in the form
    // and be hashed and stored again with the next save; after a failure it remains for another
    // try.
    edtPassword->clear();
    edtConfirm->clear();
    return true;
}

// The row has been written by now, so the person's own id is passed even for a new record, where
// the earlier check used 0.
bool TfrmPersonnelEdit::AfterPost()
{
    // Inside the save's transaction: two desks giving out one login name cannot both succeed.
    bool readOk = true;
    // An unreadable list of login names refuses the save just as a clash does, but only a clash is
    // explained here.
    if (PersonnelRules::loginTaken(*m_ctx.db, edtLoginName->text(), recordId(), &readOk) || !readOk) {
        if (readOk)
            refuse(edtLoginName, p("LoginTaken").arg(caption(QStringLiteral("LoginName"))));
        return false;
    }
    return true;
}

} // namespace tyke
