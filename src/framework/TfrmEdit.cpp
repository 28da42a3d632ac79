/*
 * Runs one editing session over a data set handed in by the opener. The open() calls only store
 * what they get; the first show, or an earlier startEditing(), builds the RecordEditSession,
 * starts the record, lets the descendant fill its form and then takes a snapshot of every bound
 * editor. Saving compares the editors with that snapshot to leave untouched columns out of the
 * write. Next saves and repeats the fill and snapshot on the same session, so bindings and editor
 * set-up are done once while the snapshot is renewed per record.
 */
#include "framework/TfrmEdit.h"

#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TOptionStore.h"
#include "framework/CaptionText.h"
#include "framework/EditRecordSet.h"
#include "framework/EditorState.h"
#include "framework/FrameworkContext.h"
#include "framework/TMoneyEdit.h"
#include "catalogue/TCatalogue.h"
#include "resources/StringTable.h"
#include "rights/TRightControl.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace tyke {

namespace {
QString g(const char *key) { return Str(QStringLiteral("Grid/") + QLatin1String(key)); }
}

TfrmEdit::TfrmEdit(FrameworkContext &context, QWidget *parent) : TfrmResult(context, parent)
{
    actNext = new QAction(this);
    actPrior = new QAction(this);
    actPrior->setVisible(false); // records are only ever walked forward
    btnNext = new QPushButton(this);
    connect(btnNext, &QPushButton::clicked, actNext, &QAction::trigger);
    connect(actNext, &QAction::triggered, this, &TfrmEdit::nextExecute);
    buttonRow()->insertWidget(1, btnNext);
    SetCaptions();
}

TfrmEdit::~TfrmEdit() = default;

void TfrmEdit::SetCaptions()
{
    TfrmResult::SetCaptions();
    // The actions are null until the constructor body creates them; a call before that sets the
    // base captions and stops.
    if (!actNext)
        return;
    actNext->setText(g("Next"));
    actNext->setToolTip(g("NextHint"));
    actPrior->setText(g("Prior"));
    actPrior->setToolTip(g("PriorHint"));
    btnNext->setText(actNext->text());
    btnNext->setToolTip(actNext->toolTip());
}

// The part after the first dot: a key "A.B" gives "B", and a key without a dot gives an empty
// string.
QString TfrmEdit::table() const
{
    const int dot = m_key.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : m_key.mid(dot + 1);
}

// Stores the arguments and starts nothing. The data set stays the caller's and must outlive this
// editor. Call it before the first show, because startEditing() reads these members once.
void TfrmEdit::open(EditRecordSet *data, const QString &key, EditMode mode, const QStringList &context)
{
    m_data = data;
    m_key = key;
    m_openMode = mode;
    m_openContext = context;
}

void TfrmEdit::open(std::unique_ptr<EditRecordSet> data, const QString &key, EditMode mode, const QStringList &context)
{
    // Ownership is taken before the plain overload stores the raw pointer. m_session is declared
    // after m_ownedData and so is destroyed first, while the data set it was built on still
    // exists.
    m_ownedData = std::move(data);
    open(m_ownedData.get(), key, mode, context);
}

// Runs again whenever the form is shown anew; the m_started check in startEditing() keeps the
// record from being started twice.
void TfrmEdit::showEvent(QShowEvent *event)
{
    TfrmResult::showEvent(event);
    startEditing();
}

bool TfrmEdit::startEditing()
{
    if (m_started)
        return m_session && !isClosed();
    // Set before the work, so a show that arrives while a message is open cannot start a second
    // session. A failed start is therefore final: later calls return false instead of trying
    // again.
    m_started = true;
    if (!m_data || m_key.isEmpty()) {
        ShowInformation(this, g("UnexpectedError"));
        m_saved = false;
        closeEditor();
        return false;
    }
    m_session = std::make_unique<RecordEditSession>(*m_data, m_openMode, [this](const QString &m) { ShowInformation(this, m); });
    // Code use and context are handed over before StartRecord(), so the first record already
    // starts with them. The option counts as on only for the exact text "True".
    m_session->setUseCode(m_ctx.option(QStringLiteral("UseCode")) == QLatin1String("True"));
    m_session->setContext(m_openContext);
    if (!m_session->StartRecord()) {
        closeEditor();
        return false;
    }
    // Without a catalogue, or without a display name in it, the session gets the bare field name
    // as caption.
    m_session->setCaptionOf([this](const QString &field) {
        const QString c = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayName(table(), field) : QString();
        return c.isEmpty() ? field : CleanCaption(c);
    });
    // The order matters: limits and decimals are set before RecordStarted() fills the form, and
    // the snapshot comes last so that it holds the filled values. A snapshot taken earlier would
    // make the filling itself look like a change by the person.
    ConfigureEditors();
    btnOK->setVisible(mode() != EditMode::View);
    btnNext->setVisible(mode() != EditMode::View);
    RecordStarted();
    rememberShown();
    return true;
}

// Starts a further record on the existing session, so startEditing() must have built one. Editor
// set-up is not repeated, but the fill and the snapshot are.
void TfrmEdit::StartRecord()
{
    if (!m_session->StartRecord()) {
        closeEditor();
    } else {
        RecordStarted();
        rememberShown();
    }
}

void TfrmEdit::rememberShown()
{
    for (Bound &b : m_bound)
        b.shown = editorState(b.editor);
}

// Compares with the snapshot, so a value typed over and then restored counts as unchanged. The
// field name is matched without regard to case, and a column with no bound editor counts as
// changed.
bool TfrmEdit::editorChanged(const QString &field) const
{
    for (const Bound &b : m_bound)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0)
            return editorState(b.editor) != b.shown;
    return true;
}

bool TfrmEdit::SaveRecord()
{
    if (!m_session)
        return false;
    // In other states nothing is held back, so a new record does not lose fields that still show
    // their starting values.
    if (m_data->state() == EditRecordSet::State::Edit) {
        // Only what the person changed is written; a shown value (rounded for
        // display, or a balance read long ago) never goes back as it was shown.
        for (const Bound &b : m_bound)
            if (editorState(b.editor) == b.shown)
                m_data->keepLoaded(b.field);
    }
    // A failed save leaves m_wrote as it was, so records saved earlier through Next still count as
    // written.
    const bool ok = m_session->SaveRecord([this](QString &sql) { BeforePost(sql); }, [this] { return AfterPost(); });
    if (ok)
        m_wrote = true;
    return ok;
}

void TfrmEdit::nextExecute()
{
    if (!m_session)
        return;
    // Next() reports one result for two steps, and savedOk tells them apart. When the save fails
    // the form stays open with its input; when the save succeeds but no next record starts, the
    // editor closes; when both succeed the form is filled again.
    bool savedOk = false;
    const bool ok = m_session->Next([&] {
        savedOk = ValidateAndSave();
        return savedOk;
    });
    // Saved, but the next record could not start (no ID): the message was shown, the editor closes.
    if (!ok && savedOk)
        closeEditor();
    else if (ok) {
        RecordStarted();
        rememberShown();
    }
}

void TfrmEdit::closeEditor()
{
    // There is no session when the start failed for lack of data or key. The session object is
    // kept after Close(), so session() and mode() still answer.
    if (m_session)
        m_session->Close();
    TfrmResult::closeEditor();
}

// The order of calls decides which editor ConfigureEditors() treats as the first, so bind before
// startEditing(). Only the pointer is kept, and the snapshot value stays invalid until
// rememberShown().
void TfrmEdit::bindEditor(QWidget *editor, const QString &field, BoundEditorKind kind)
{
    m_bound.push_back({editor, field, kind, QVariant()});
}

void TfrmEdit::ConfigureEditors()
{
    const auto first = std::find_if(m_bound.cbegin(), m_bound.cend(),
                                    [](const Bound &b) { return b.kind != BoundEditorKind::Other; });
    if (first == m_bound.cend())
        return;
    const Bound &b = *first;
    // Without a catalogue the field counts as shown; only a catalogue that returns an empty name
    // causes masking.
    const bool shown = !m_ctx.catalogue || !m_ctx.catalogue->FieldDisplayName(table(), b.field).isEmpty();
    auto *line = qobject_cast<QLineEdit *>(b.editor);
    auto *combo = qobject_cast<QComboBox *>(b.editor);
    if (!shown) {
        // A field without display name: its content is masked and cannot be changed.
        QLineEdit *e = line ? line : (combo ? combo->lineEdit() : nullptr);
        // A combo box has a line edit only while it is editable, so there may be nothing to mask
        // here.
        if (e) {
            e->setEchoMode(QLineEdit::Password);
            e->setReadOnly(true);
        }
        b.editor->setFocusPolicy(Qt::NoFocus);
        // The companion button is found by object name, the field name plus "Ellipsis", below the
        // editor's parent.
        for (QToolButton *t : b.editor->parentWidget()->findChildren<QToolButton *>(b.field + QStringLiteral("Ellipsis")))
            t->hide();
        return;
    }
    switch (b.kind) {
    case BoundEditorKind::Text:
    case BoundEditorKind::Mask:
        break; // the input method follows the desktop; there is nothing to choose per editor
    case BoundEditorKind::DataList:
        if (combo) {
            // Must come before lineEdit() is used, which is null for a combo box that is not
            // editable.
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            // Takes ASCII letters, digits and characters from U+0080 up: "A1" passes, while the
            // hyphen in "A-1" is refused.
            combo->lineEdit()->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9a-zA-Z\\x{80}-\\x{FFFF}]+")), combo));
            const bool useRight = m_ctx.option(QStringLiteral("UseRight")) == QLatin1String("True");
            // With the rights option off the button is shown to everybody; with it on, a missing
            // rights object hides it just as a refused operation does.
            const bool mayEdit = !useRight || (m_ctx.rights && m_ctx.rights->HasOperation(27));
            for (QToolButton *t : b.editor->parentWidget()->findChildren<QToolButton *>(b.field + QStringLiteral("Ellipsis")))
                t->setVisible(mayEdit);
        }
        break;
    case BoundEditorKind::Button:
        if (line)
            line->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[\\x{21}-\\x{22}\\x{24}-\\x{FFFF}]+")), line));
        break;
    case BoundEditorKind::Date:
        if (auto *d = qobject_cast<QDateEdit *>(b.editor)) {
            // QDateEdit moves a value outside its range to the nearest limit, so a date beyond
            // these cannot be shown or entered.
            d->setMinimumDate(QDate(1900, 1, 1));
            d->setMaximumDate(QDate(2079, 6, 6));
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        }
        break;
    case BoundEditorKind::Money: {
        bool ok = false;
        // A missing or non-numeric option clears ok and gives two places. For a plain spin box the
        // number is also limited: 6 becomes 4 and -1 becomes 0.
        const int places = m_ctx.option(QStringLiteral("MoneyPlaces")).toInt(&ok);
        if (auto *money = qobject_cast<TMoneyEdit *>(b.editor)) {
            money->setDecimals(ok ? places : 2);
            money->setDisplayFormat(TMoneyEdit::displayFormatFromOption(m_ctx.option(QStringLiteral("MoneyFormat"))));
            money->setEmptyShowsZero(true);
        } else if (auto *m = qobject_cast<QDoubleSpinBox *>(b.editor)) {
            m->setDecimals(ok ? std::clamp(places, 0, 4) : 2);
        }
        break;
    }
    case BoundEditorKind::Other:
        break;
    }
}

} // namespace tyke
