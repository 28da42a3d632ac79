/*
 * Builds the form for one member, fills it from an EditRecordSet, and writes it back together with
 * the vouchers and photo that belong to it. open() makes the record set, RecordStarted fits the
 * form to the options, rights and mode and then calls loadFields, and ValidateAndSave runs the
 * checks and storeFields before SaveRecord. BeforePost and AfterPost add the opening points
 * voucher and the photo to that save. The introducer, the password and the photo bytes have no
 * editable field, so they wait in members between loading and saving. Leaving the card number,
 * reading a card and opening a receipt act during editing and do not wait for OK.
 */
#include "members/TfrmMemberEdit.h"

#include "members/GuardedComboBox.h"

#include "engine/Database.h"
#include "engine/SqlText.h"
#include "foundation/MessageBoxes.h"
#include "foundation/StoredTextCipher.h"
#include "framework/CaptionText.h"
#include "framework/CollapsibleGroup.h"
#include "framework/EditorRegistry.h"
#include "framework/FrameworkContext.h"
#include "framework/TMoneyEdit.h"
#include "catalogue/TCatalogue.h"
#include "foundation/SettingsFile.h"
#include "members/CardNumberButtons.h"
#include "members/LunarCalendar.h"
#include "members/MemberPhotoStore.h"
#include "foundation/PinyinInitials.h"
#include "members/TfrmCashInModalEdit.h"
#include "members/TfrmModalSelect.h"
#include "members/SalePasswordRequest.h"
#include "members/TfrmSalePasswordEdit.h"
#include "members/TfrmShowPhoto.h"
#include "members/TfrmVIPTypePicker.h"
#include "members/VIPTypeRules.h"
#include "resources/StringTable.h"
#include "rights/TRightControl.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace tyke {

namespace {
// Looks a key up under "Members/" in the string table. The SQL statements come from there as well
// as the labels, so a key ending in Sql is a template whose placeholders must match the arg()
// calls made on it.
QString s(const char *key) { return Str(QStringLiteral("Members/") + QLatin1String(key)); }
const QString kTable = QStringLiteral("U_Member");
// Stands for "no date", because a QDateEdit cannot be empty. dateOf and setDate turn it into null
// and back, so a stored 1900-01-01 also reads as no date.
const QDate kNoDate(1900, 1, 1);

// Makes a date box that can look empty: its minimum is kNoDate, and Qt shows the special value
// text in place of the minimum.
QDateEdit *dateEdit(QWidget *parent)
{
    auto *e = new QDateEdit(parent);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setMinimumDate(kNoDate);
    e->setMaximumDate(QDate(2079, 6, 6));
    // A single space and not an empty string, because Qt treats an empty special value text as
    // none and would show 1900-01-01.
    e->setSpecialValueText(QStringLiteral(" "));
    e->setDate(kNoDate);
    return e;
}
QVariant dateOf(const QDateEdit *e) { return e->date() == kNoDate ? QVariant() : QVariant(e->date()); }
// Takes a date or a date with time, since the column may arrive as either. Null and invalid values
// become kNoDate, which shows as blank.
void setDate(QDateEdit *e, const QVariant &v)
{
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    e->setDate(d.isValid() ? d : kNoDate);
}
// Limits typing to whole numbers of up to nine digits, which fit a 32-bit integer, or to twelve
// digits with up to four decimals. A leading minus is allowed in both. The validator is a child of
// the edit and is deleted with it.
QLineEdit *numberEdit(QWidget *parent, bool whole)
{
    auto *e = new QLineEdit(parent);
    if (whole)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,9}")), e));
    else
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,12}(\\.[0-9]{0,4})?")), e));
    e->setAlignment(Qt::AlignRight);
    return e;
}
// An empty field gives null and not 0, so "not entered" stays distinct from a typed 0 in the
// record.
QVariant numberOf(const QLineEdit *e)
{
    const QString t = e->text().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t.toDouble());
}
// Writes a fixed number of decimals: 0.9 with two places shows as 0.90, and with none 12 shows as
// 12. Null shows as empty, the counterpart of numberOf.
QString numberText(const QVariant &v, int places)
{
    return v.isNull() || !v.isValid() ? QString() : QString::number(v.toDouble(), 'f', places);
}
// Points are floating values: shown as stored (10.5 stays 10.5), without trailing zeros.
QString pointText(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QString() : QString::number(v.toDouble(), 'g', 12);
}
// Columns that only vouchers move: an existing member's editor shows them and never writes them.
const char *const kBalances[] = {"Account", "Credited", "AvailableCredited", "Point", "IntroPoint", "AllPayment"};
} // namespace

// Only the widgets and their connections are made here. Lists, visibility and values depend on the
// record and the mode, so they wait for RecordStarted.
TfrmMemberEdit::TfrmMemberEdit(FrameworkContext &context, QWidget *parent)
    : TfrmEdit(context, parent)
{
    buildForm();
}

TfrmMemberEdit::~TfrmMemberEdit() = default;

// Ties this editor to its table name in the registry, so it must run before the registry is asked
// for a member editor. The new editor belongs to its Qt parent.
void TfrmMemberEdit::Register()
{
    EditorRegistry::add(kTable, [](FrameworkContext &context, QWidget *parent) -> TfrmEdit * {
        return new TfrmMemberEdit(context, parent);
    });
}

// Options arrive as text. The callers count a switch as on only for the exact text "True"; any
// other value leaves it off.
QString TfrmMemberEdit::option(const char *key) const { return m_ctx.option(QLatin1String(key)); }

void TfrmMemberEdit::inform(const QString &text) { ShowInformation(this, text); }

// Uses the database server's clock, so a wrong clock on the workstation does not reach the
// records. The yyyy-MM-dd form is the one the CreateDate mask holds and the one ValidateAndSave
// parses again.
QString TfrmMemberEdit::today() const
{
    return m_ctx.db->ServerTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Name of the logged-in person, looked up by personnelId. It is empty when the query fails or
// finds nobody, so callers must accept an empty name.
QString TfrmMemberEdit::userName() const
{
    ResultSet rs;
    if (!m_ctx.db->OpenQuery(s("PersonnelNameSql").arg(m_ctx.personnelId), rs) || rs.isEmpty())
        return QString();
    return rs.text(0, QStringLiteral("Name"));
}

// The catalogue's display name wins; the string table serves when there is no catalogue or it has
// no name for the field.
QString TfrmMemberEdit::caption(const QString &field) const
{
    const QString c = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayName(kTable, field) : QString();
    return c.isEmpty() ? Str(QStringLiteral("MemberFields/") + field) : c;
}

// Adds a labelled row and binds its input to the field. The editor is what goes into the layout
// and bound is the real input inside it: the VIPNO row lays out a container with two buttons, but
// the label's buddy and the binding go to edtVIPNO. With no bound widget the editor serves as
// both.
QLabel *TfrmMemberEdit::addRow(CollapsibleGroup *group, const QString &field, QWidget *editor, QWidget *bound,
                               BoundEditorKind kind)
{
    auto *label = new QLabel(caption(field) + QStringLiteral(":"), group->content());
    label->setBuddy(bound ? bound : editor);
    // Memos and the photo take a line of their own; the rest flow in two columns on a wide form.
    const bool wide = qobject_cast<QPlainTextEdit *>(editor) || field == QLatin1String("Photo");
    group->addField(label, editor, wide);
    // RecordStarted finds labels here by field name in order to hide them with their inputs, so
    // the names must agree in both places.
    m_labelOf.insert(field, label);
    bindEditor(bound ? bound : editor, field, kind);
    return label;
}

// Creates the inputs group by group, adds them as rows and connects the signals. It runs once for
// each editor, before any record is known, so nothing here may read data().
void TfrmMemberEdit::buildForm()
{
    QWidget *in = basicGroup->content();
    // Puts an edit and a narrow button side by side in a container. The layout moves both into the
    // container, so the row must be added with the container as editor and the edit as bound
    // widget.
    auto withButton = [](QLineEdit *edit, QPushButton *button) {
        auto *w = new QWidget(edit->parentWidget());
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        l->addWidget(edit, 1);
        l->addWidget(button);
        button->setFixedWidth(28);
        return w;
    };
    edtCode = new QLineEdit(in);
    edtName = new QLineEdit(in);
    edtChildName = new QLineEdit(in);
    edtPetName = new QLineEdit(in);
    cmbSex = new QComboBox(in);
    cmbSex->addItems(s("SexItems").split(QLatin1Char(',')));
    edtBirthday = dateEdit(in);
    edtLunarBirthday = new QLineEdit(in);
    // Filled by birthdayLeft from the solar birthday and not typed.
    edtLunarBirthday->setReadOnly(true);
    cmbHoroscope = new QComboBox(in);
    cmbHoroscope->setEditable(true);
    cmbHoroscope->addItem(QString());
    cmbHoroscope->addItems(s("HoroscopeItems").split(QLatin1Char(',')));
    chkSendBirthday = new QCheckBox(s("SendBirthdayBox"), in);
    edtMobile = new QLineEdit(in);
    edtTel = new QLineEdit(in);
    edtEmail = new QLineEdit(in);
    cmbArea = new QComboBox(in);
    cmbArea->setEditable(true);
    cmbCountry = new QComboBox(in);
    // The locals keep the derived type because setOpenGuard is not part of QComboBox, which is the
    // type the member pointers have.
    auto *province = new GuardedComboBox(in);
    auto *city = new GuardedComboBox(in);
    cmbProvince = province;
    cmbCity = city;
    // A province list needs its country, a city list its province.
    province->setOpenGuard([this] { return requireRegion(cmbCountry, QStringLiteral("Country")); });
    city->setOpenGuard([this] { return requireRegion(cmbProvince, QStringLiteral("Province")); });
    for (QComboBox *c : {cmbCountry, cmbProvince, cmbCity})
        c->setEditable(true);
    edtAddress = new QLineEdit(in);
    edtZIP = new QLineEdit(in);
    cmbPersonnel = new QComboBox(in);
    edtCreateDate = new QLineEdit(in);
    // The mask lets digits be left out, so the text may be an incomplete date. storeFields parses
    // it and stores null when it is not a real one.
    edtCreateDate->setInputMask(QStringLiteral("0000-00-00;_"));
    edtIntroducer = new QLineEdit(in);
    edtIntroducer->setReadOnly(true);
    btnIntroducer = new QPushButton(QStringLiteral("…"), in);
    btnIntroducer->setToolTip(s("IntroducerHint"));
    edtNextTouchDate = dateEdit(in);

    addRow(basicGroup, QStringLiteral("Code"), edtCode, nullptr, BoundEditorKind::Text);
    addRow(basicGroup, QStringLiteral("Name"), edtName, nullptr, BoundEditorKind::Text);
    addRow(basicGroup, QStringLiteral("ChildName"), edtChildName);
    addRow(basicGroup, QStringLiteral("PetName"), edtPetName);
    addRow(basicGroup, QStringLiteral("Sex"), cmbSex);
    addRow(basicGroup, QStringLiteral("Birthday"), edtBirthday, nullptr, BoundEditorKind::Date);
    addRow(basicGroup, QStringLiteral("LunarBirthday"), edtLunarBirthday);
    addRow(basicGroup, QStringLiteral("Horoscope"), cmbHoroscope);
    addRow(basicGroup, QStringLiteral("SendBirthday"), chkSendBirthday);
    addRow(basicGroup, QStringLiteral("Mobile"), edtMobile);
    addRow(basicGroup, QStringLiteral("Tel"), edtTel);
    addRow(basicGroup, QStringLiteral("Email"), edtEmail);
    addRow(basicGroup, QStringLiteral("Area"), cmbArea, nullptr, BoundEditorKind::DataList);
    addRow(basicGroup, QStringLiteral("Country"), cmbCountry);
    addRow(basicGroup, QStringLiteral("Province"), cmbProvince);
    addRow(basicGroup, QStringLiteral("City"), cmbCity);
    addRow(basicGroup, QStringLiteral("Address"), edtAddress);
    addRow(basicGroup, QStringLiteral("ZIP"), edtZIP);
    addRow(basicGroup, QStringLiteral("Personnel"), cmbPersonnel);
    addRow(basicGroup, QStringLiteral("CreateDate"), edtCreateDate);
    addRow(basicGroup, QStringLiteral("Introducer"), withButton(edtIntroducer, btnIntroducer), edtIntroducer);
    addRow(basicGroup, QStringLiteral("NextTouchDate"), edtNextTouchDate, nullptr, BoundEditorKind::Date);

    grpVIP = addGroup(s("GroupVIP"));
    QWidget *v = grpVIP->content();
    edtVIPType = new QLineEdit(v);
    // Read-only because the shown name and the id in the "typeId" property must change together.
    // loadFields and applyVIPType set both.
    edtVIPType->setReadOnly(true);
    btnVIPType = new QPushButton(QStringLiteral("▼"), v);
    edtVIPNO = new QLineEdit(v);
    edtVIPNO->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtVIPNO));
    edtIntro = new QLineEdit(v);
    // Digits and commas only, since the field holds a comma-separated list of card numbers.
    // vipNumberLeft takes single numbers out of such a list.
    edtIntro->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), edtIntro));
    edtVIPDate = dateEdit(v);
    chkVIPUse = new QCheckBox(s("VIPUseBox"), v);
    edtAccount = new TMoneyEdit(v);
    edtTimes = numberEdit(v, true);
    edtDiscount = numberEdit(v, false);
    edtCredited = new TMoneyEdit(v);
    edtAvailableCredited = new TMoneyEdit(v);
    edtPoint = numberEdit(v, false);
    edtIntroPoint = numberEdit(v, false);
    // Read-only even for a new member, and storeFields leaves this field out.
    edtIntroPoint->setReadOnly(true);
    addRow(grpVIP, QStringLiteral("VIPType"), withButton(edtVIPType, btnVIPType), edtVIPType);
    btnReadCard = new QPushButton(Str(QStringLiteral("Cards/ReadCard")), v);
    btnWriteCard = new QPushButton(Str(QStringLiteral("Cards/WriteCard")), v);
    auto *cardRow = new QWidget(v);
    auto *cardLay = new QHBoxLayout(cardRow);
    cardLay->setContentsMargins(0, 0, 0, 0);
    cardLay->setSpacing(2);
    cardLay->addWidget(edtVIPNO, 1);
    cardLay->addWidget(btnReadCard);
    cardLay->addWidget(btnWriteCard);
    addRow(grpVIP, QStringLiteral("VIPNO"), cardRow, edtVIPNO);
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmMemberEdit::readCardExecute);
    connect(btnWriteCard, &QPushButton::clicked, this, &TfrmMemberEdit::writeCardExecute);
    addRow(grpVIP, QStringLiteral("Intro"), edtIntro);
    addRow(grpVIP, QStringLiteral("VIPDate"), edtVIPDate, nullptr, BoundEditorKind::Date);
    addRow(grpVIP, QStringLiteral("VIPUse"), chkVIPUse);
    addRow(grpVIP, QStringLiteral("Account"), edtAccount, nullptr, BoundEditorKind::Money);
    addRow(grpVIP, QStringLiteral("Times"), edtTimes);
    addRow(grpVIP, QStringLiteral("Discount"), edtDiscount, nullptr, BoundEditorKind::Money);
    addRow(grpVIP, QStringLiteral("Credited"), edtCredited, nullptr, BoundEditorKind::Money);
    addRow(grpVIP, QStringLiteral("AvailableCredited"), edtAvailableCredited, nullptr, BoundEditorKind::Money);
    addRow(grpVIP, QStringLiteral("Point"), edtPoint);
    addRow(grpVIP, QStringLiteral("IntroPoint"), edtIntroPoint);

    grpInitial = addGroup(s("GroupInitial"));
    QWidget *iv = grpInitial->content();
    edtAllPayment = new TMoneyEdit(iv);
    edtFirstPayment = new TMoneyEdit(iv);
    edtLatestPayment = new TMoneyEdit(iv);
    edtFirstBuyDate = dateEdit(iv);
    edtLatestBuyDate = dateEdit(iv);
    addRow(grpInitial, QStringLiteral("AllPayment"), edtAllPayment, nullptr, BoundEditorKind::Money);
    addRow(grpInitial, QStringLiteral("FirstPayment"), edtFirstPayment, nullptr, BoundEditorKind::Money);
    addRow(grpInitial, QStringLiteral("LatestPayment"), edtLatestPayment, nullptr, BoundEditorKind::Money);
    addRow(grpInitial, QStringLiteral("FirstBuyDate"), edtFirstBuyDate, nullptr, BoundEditorKind::Date);
    addRow(grpInitial, QStringLiteral("LatestBuyDate"), edtLatestBuyDate, nullptr, BoundEditorKind::Date);

    grpOther = addGroup(s("GroupOther"));
    QWidget *o = grpOther->content();
    imgPhoto = new QLabel(o);
    imgPhoto->setFixedSize(160, 120);
    imgPhoto->setAlignment(Qt::AlignCenter);
    imgPhoto->setFrameShape(QFrame::StyledPanel);
    btnPhotoView = new QPushButton(s("PhotoView"), o);
    btnPhotoLoad = new QPushButton(s("PhotoLoad"), o);
    btnPhotoClear = new QPushButton(s("PhotoClear"), o);
    auto *photoRow = new QWidget(o);
    auto *pl = new QHBoxLayout(photoRow);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(imgPhoto);
    auto *pb = new QVBoxLayout;
    pb->addWidget(btnPhotoView);
    pb->addWidget(btnPhotoLoad);
    pb->addWidget(btnPhotoClear);
    pb->addStretch(1);
    pl->addLayout(pb);
    pl->addStretch(1);
    memLikes = new QPlainTextEdit(o);
    memTaboo = new QPlainTextEdit(o);
    memRemark = new QPlainTextEdit(o);
    for (QPlainTextEdit *m : {memLikes, memTaboo, memRemark})
        m->setFixedHeight(54);
    addRow(grpOther, QStringLiteral("Photo"), photoRow);
    addRow(grpOther, QStringLiteral("Likes"), memLikes);
    addRow(grpOther, QStringLiteral("Taboo"), memTaboo);
    addRow(grpOther, QStringLiteral("Remark"), memRemark);

    actPassword = new QAction(s("PasswordAction"), this);
    btnPassword = new QPushButton(actPassword->text(), this);
    // The button only triggers the action, so both routes end in the same slot. It copies the
    // action's text once and does not follow its visibility, which is why RecordStarted shows or
    // hides the two separately. The receipt button works the same way.
    connect(btnPassword, &QPushButton::clicked, actPassword, &QAction::trigger);
    buttonRow()->insertWidget(0, btnPassword);
    actCashIn = new QAction(Str(QStringLiteral("CashIn/ReceiptAction")), this);
    actCashIn->setToolTip(Str(QStringLiteral("CashIn/ReceiptHint")));
    btnCashIn = new QPushButton(actCashIn->text(), this);
    btnCashIn->setToolTip(actCashIn->toolTip());
    connect(btnCashIn, &QPushButton::clicked, actCashIn, &QAction::trigger);
    buttonRow()->insertWidget(1, btnCashIn);

    // editingFinished comes from the user leaving the field or pressing Enter, not from setDate or
    // setText. Loading a record therefore neither recalculates the lunar birthday nor starts the
    // card number checks.
    connect(edtBirthday, &QDateEdit::editingFinished, this, &TfrmMemberEdit::birthdayLeft);
    connect(edtVIPNO, &QLineEdit::editingFinished, this, &TfrmMemberEdit::vipNumberLeft);
    connect(btnIntroducer, &QPushButton::clicked, this, &TfrmMemberEdit::pickIntroducer);
    connect(btnVIPType, &QPushButton::clicked, this, [this] {
        TfrmVIPTypePicker picker(*m_ctx.db, this);
        picker.move(edtVIPType->mapToGlobal(QPoint(0, edtVIPType->height())));
        // Slightly wider than the field but never under 240: a field of 200 gives 230 and so 240,
        // a field of 300 gives 330.
        picker.resize(std::max(edtVIPType->width() + 30, 240), 300);
        if (picker.exec() == QDialog::Accepted)
            if (auto t = picker.chosen())
                applyVIPType(*t);
    });
    connect(btnPhotoView, &QPushButton::clicked, this, &TfrmMemberEdit::showPhoto);
    connect(btnPhotoLoad, &QPushButton::clicked, this, [this] {
        // An empty name means the file dialog was cancelled. That is passed over without a
        // message, unlike a file that cannot be read.
        const QString f = QFileDialog::getOpenFileName(this, s("PhotoLoad"), QString(), s("PhotoFilter"));
        if (!f.isEmpty() && !loadPhotoFile(f))
            inform(s("PhotoUnreadable"));
    });
    connect(btnPhotoClear, &QPushButton::clicked, this, &TfrmMemberEdit::clearPhoto);
    connect(actPassword, &QAction::triggered, this, &TfrmMemberEdit::passwordExecute);
    connect(actCashIn, &QAction::triggered, this, &TfrmMemberEdit::cashInExecute);
    // These boxes can be typed into, so the text changes with each keystroke and the dependent
    // list is refilled each time. A change of country reaches the city list through
    // fillRegion(cmbProvince).
    connect(cmbCountry, &QComboBox::currentTextChanged, this, [this] { fillRegion(cmbProvince); });
    connect(cmbProvince, &QComboBox::currentTextChanged, this, [this] { fillRegion(cmbCity); });
}

// Answers whether a dependent list may open. With the parent box empty it moves the focus there
// and names the field to fill first. Text of spaces counts as empty.
bool TfrmMemberEdit::requireRegion(QComboBox *parentBox, const QString &field)
{
    if (!parentBox->currentText().trimmed().isEmpty())
        return true;
    parentBox->setFocus();
    inform(QStringLiteral("请先选择 %1 。").arg(CleanCaption(caption(field))));
    return false;
}

// Refills one region list from the current text of the boxes above it. With the parent empty no
// query runs and only the blank entry remains. A city is looked up by province and country
// together.
void TfrmMemberEdit::fillRegion(QComboBox *box)
{
    QString statement;
    const QString country = cmbCountry->currentText().trimmed();
    const QString province = cmbProvince->currentText().trimmed();
    if (box == cmbCountry)
        statement = s("CountrySql");
    else if (box == cmbProvince)
        statement = country.isEmpty() ? QString() : s("ProvinceSql").arg(sql::quote(country));
    else
        statement = province.isEmpty() ? QString() : s("CitySql").arg(sql::quote(province), sql::quote(country));
    // Must be read before clear(), which also empties the text of an editable box.
    const QString keep = box->currentText();
    // Without the block, clear() and the new entries would set off the refill of the next list
    // while this one is half built. As the signal is held back, the city list has to be refreshed
    // by hand at the end.
    QSignalBlocker block(box);
    box->clear();
    box->addItem(QString());
    ResultSet rs;
    if (!statement.isEmpty() && m_ctx.db->OpenQuery(statement, rs))
        for (int r = 0; r < rs.rowCount(); ++r)
            box->addItem(rs.value(r, 0).toString());
    // A country stays as typed even if the list lacks it. A province or city is kept only if it
    // occurs under the new parent and is otherwise blanked, so a change of country cannot leave a
    // province of the old one behind.
    box->setCurrentText(box == cmbCountry ? keep : (box->findText(keep) >= 0 ? keep : QString()));
    if (box == cmbProvince)
        fillRegion(cmbCity);
}

// Adding starts with a record set without rows; the other modes load the one record as row 0. The
// set is handed over to the base class, so from then on it is reached through data().
bool TfrmMemberEdit::open(EditMode mode, qint64 recordId, const QStringList &context)
{
    auto set = std::make_unique<EditRecordSet>(*m_ctx.db, kTable);
    if (mode != EditMode::Add)
        set->setRows({recordId}, 0);
    TfrmEdit::open(std::move(set), kTable + QLatin1Char('.') + kTable, mode, context);
    return startEditing();
}

// Fits the form to the record in a fixed order: visibility and read-only state, then the choice
// lists, then loadFields, then the defaults of a new member. loadFields looks values up in the
// lists, and the defaults would be overwritten if they came before it.
void TfrmMemberEdit::RecordStarted()
{
    const bool add = mode() == EditMode::Add;
    // Entry 4 carries the id of the type the editor was opened from, with "0" or an empty text for
    // none. It is used only when the list has at least six entries.
    const QStringList context = this->context();
    // Options decide which parts of the form exist.
    const bool useCode = option("UseCode") == QLatin1String("True");
    edtCode->setVisible(useCode);
    m_labelOf.value(QStringLiteral("Code"))->setVisible(useCode);
    const bool regions = option("UseCountryProvinceCity") == QLatin1String("True");
    for (const char *f : {"Country", "Province", "City"}) {
        m_labelOf.value(QLatin1String(f))->setVisible(regions);
    }
    cmbCountry->setVisible(regions);
    cmbProvince->setVisible(regions);
    cmbCity->setVisible(regions);
    const bool credit = option("UseCreditedPoint") == QLatin1String("True");
    for (QWidget *w : {static_cast<QWidget *>(edtCredited), static_cast<QWidget *>(edtAvailableCredited)})
        w->setVisible(credit);
    m_labelOf.value(QStringLiteral("Credited"))->setVisible(credit);
    m_labelOf.value(QStringLiteral("AvailableCredited"))->setVisible(credit);
    const bool password = option("UseSalePassword") == QLatin1String("True");
    actPassword->setVisible(password);
    btnPassword->setVisible(password);
    // Receipts from here need the cash-in list's right and the right to add cash-in vouchers.
    const bool cashInList = !m_ctx.rights || !m_ctx.rights->useRight() || m_ctx.rights->HasOperation(9);
    // With no rights object, or with rights not in use, the first condition counts as met. The
    // table right is asked for in either case.
    const bool cashIn = cashInList && m_ctx.hasTableRight(QStringLiteral("U_CashIn"), 0);
    actCashIn->setVisible(cashIn);
    btnCashIn->setVisible(cashIn);
    // Card buttons: cards in use, a reader answering, and the card-number right.
    const bool cards = cardButtonsShown(m_ctx);
    btnReadCard->setVisible(cards);
    btnWriteCard->setVisible(cards);
    // Matches storeFields, which writes the values of this group only for a new member.
    grpInitial->setVisible(add);
    // A new member's balances are its opening values; afterwards only vouchers,
    // card maintenance and the ledger move them.
    for (const char *f : kBalances)
        data()->setBalance(QLatin1String(f), BalanceWrite::Never);
    // The amounts can be typed only while adding. The introduction points stay closed in both
    // modes.
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{edtAccount, edtCredited, edtAvailableCredited, edtPoint, edtIntroPoint}) {
        e->setReadOnly(!add || e == edtIntroPoint);
        // Shown, not typed into: the look of a read-only field.
        e->setStyleSheet(e->isReadOnly() ? QStringLiteral("QLineEdit { background: palette(window); }") : QString());
    }

    {
        QSignalBlocker b(cmbPersonnel);
        cmbPersonnel->clear();
        // This list runs parallel to the entries of cmbPersonnel: the id at position p belongs to
        // the entry at p. Both must be cleared and filled together, or a member would be saved
        // with the wrong person. Without a rights object both stay empty.
        m_personnelIds.clear();
        if (m_ctx.rights)
            m_ctx.rights->FillPersonnel(cmbPersonnel, &m_personnelIds, ChoiceStyle::EmptyFirst);
    }
    {
        cmbArea->clear();
        ResultSet rs;
        if (m_ctx.db->OpenQuery(s("AreaListSql"), rs))
            for (int r = 0; r < rs.rowCount(); ++r)
                cmbArea->addItem(rs.text(r, QStringLiteral("Name")));
    }
    // Done before loadFields, which then sets the stored country and so brings the province and
    // city lists up to date.
    if (regions)
        fillRegion(cmbCountry);
    // The file name is appended directly, so cacheDir must end with a separator. The result is
    // ignored, as a file that does not exist is no error here.
    QFile::remove(m_ctx.cacheDir + QStringLiteral("Photo.JPEG"));

    loadFields();
    if (add) {
        // From here on the defaults replace the values loadFields has just shown, so this block
        // must stay behind it.
        edtCode->setText(session()->RecordCode);
        edtCreateDate->setText(today());
        chkVIPUse->setChecked(false);
        // Proposes the logged-in person as the member's personnel. If that person is not in the
        // list, the choice made by loadFields stands.
        const int me = m_personnelIds.indexOf(QString::number(m_ctx.personnelId));
        if (me >= 0)
            cmbPersonnel->setCurrentIndex(me);
        edtPoint->setText(QStringLiteral("0"));
        edtAllPayment->setValue(0);
        chkSendBirthday->setChecked(true);
        if (password)
            m_password = defaultSalePassword(option("DefaultSalePassword"));
        // Opened from the type tree: the new member gets that type.
        if (context.size() > 5 && context[4] != QLatin1String("0") && !context[4].isEmpty())
            if (auto t = TfrmVIPTypePicker::readType(*m_ctx.db, context[4].toLongLong()))
                applyVIPType(*t);
    }
    // The tracker starts from the introducer the record came with, so it must be set up after
    // loadFields has read m_introducerId.
    m_award = ReferralAwardTracker(m_introducerId);
    edtName->setFocus();
}

// Copies the record into the widgets and the waiting members; storeFields is its counterpart, so a
// new column usually needs a line in both. Null columns become empty text, blank dates or cleared
// boxes.
void TfrmMemberEdit::loadFields()
{
    const EditRecordSet &r = *data();
    auto t = [&](const char *f) { return r.value(QLatin1String(f)).toString(); };
    edtCode->setText(t("Code"));
    edtName->setText(t("Name"));
    edtChildName->setText(t("ChildName"));
    edtPetName->setText(t("PetName"));
    // findText gives -1 for a value that is not in the list, and max turns this into 0, so an
    // unknown or missing sex shows the first entry.
    cmbSex->setCurrentIndex(std::max(0, cmbSex->findText(t("Sex"))));
    setDate(edtBirthday, r.value(QStringLiteral("Birthday")));
    edtLunarBirthday->setText(t("LunarBirthday"));
    cmbHoroscope->setCurrentText(t("Horoscope"));
    chkSendBirthday->setChecked(r.value(QStringLiteral("SendBirthday")).toLongLong() != 0);
    edtMobile->setText(t("Mobile"));
    edtTel->setText(t("Tel"));
    edtEmail->setText(t("Email"));
    cmbArea->setCurrentText(t("Area"));
    // Country, province, city, in this order: each assignment refills the lists below it and
    // blanks values they do not contain. Set earlier, the stored city would be lost when the
    // province changed.
    cmbCountry->setCurrentText(t("Country"));
    cmbProvince->setCurrentText(t("Province"));
    cmbCity->setCurrentText(t("City"));
    edtAddress->setText(t("Address"));
    edtZIP->setText(t("ZIP"));
    const int p = m_personnelIds.indexOf(QString::number(r.value(QStringLiteral("PersonnelID")).toLongLong()));
    // A person no longer in the list gives p = -1 and falls back to entry 0, the empty one that
    // EmptyFirst asks for. An empty box gets -1, since it has no entry 0.
    cmbPersonnel->setCurrentIndex(p >= 0 ? p : (cmbPersonnel->count() ? 0 : -1));
    const QVariant created = r.value(QStringLiteral("CreateDate"));
    edtCreateDate->setText(created.isNull() ? QString()
                                            : (created.typeId() == QMetaType::QDateTime ? created.toDateTime().date() : created.toDate())
                                                  .toString(QStringLiteral("yyyy-MM-dd")));
    m_introducerId = r.value(QStringLiteral("IntroducerID")).toLongLong();
    m_introducerIds = t("IntroducerIDs");
    edtIntroducer->setText(t("Introducer"));
    setDate(edtNextTouchDate, r.value(QStringLiteral("NextTouchDate")));
    edtVIPType->setText(t("VIPType"));
    // The id travels as a property of the field that shows the name, and storeFields reads it back
    // from there.
    edtVIPType->setProperty("typeId", r.value(QStringLiteral("VIPTypeID")));
    edtVIPNO->setText(t("VIPNO"));
    edtIntro->setText(t("Intro"));
    setDate(edtVIPDate, r.value(QStringLiteral("VIPDate")));
    chkVIPUse->setChecked(r.value(QStringLiteral("VIPUse")).toLongLong() != 0);
    edtAccount->setValue(r.value(QStringLiteral("Account")));
    edtTimes->setText(numberText(r.value(QStringLiteral("Times")), 0));
    edtDiscount->setText(numberText(r.value(QStringLiteral("Discount")), 2));
    edtCredited->setValue(r.value(QStringLiteral("Credited")));
    edtAvailableCredited->setValue(r.value(QStringLiteral("AvailableCredited")));
    edtPoint->setText(pointText(r.value(QStringLiteral("Point"))));
    edtIntroPoint->setText(pointText(r.value(QStringLiteral("IntroPoint"))));
    edtAllPayment->setValue(r.value(QStringLiteral("AllPayment")));
    edtFirstPayment->setValue(r.value(QStringLiteral("FirstPayment")));
    edtLatestPayment->setValue(r.value(QStringLiteral("LatestPayment")));
    setDate(edtFirstBuyDate, r.value(QStringLiteral("FirstBuyDate")));
    setDate(edtLatestBuyDate, r.value(QStringLiteral("LatestBuyDate")));
    memLikes->setPlainText(t("Likes"));
    memTaboo->setPlainText(t("Taboo"));
    memRemark->setPlainText(t("Remark"));
    // Kept as the column holds it and shown in no field. It changes through passwordExecute or the
    // default for a new member, and storeFields writes it back.
    m_password = t("Password");
    m_photo = r.value(QStringLiteral("Photo")).toByteArray();
    // Cleared on loading so that AfterPost writes the photo only after the user has loaded or
    // cleared one.
    m_photoChanged = false;
    QPixmap pm;
    // Bytes that are missing or are not a readable image leave the picture blank. m_photo keeps
    // them as they are, and only the preview is scaled.
    imgPhoto->setPixmap(pm.loadFromData(m_photo) ? pm.scaled(imgPhoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                                 : QPixmap());
}

// Copies the form into the record set; nothing reaches the database until SaveRecord. The code is
// left out because ValidateAndSave writes it only when codes are in use, and the values derived
// from name and birthday are set there too.
void TfrmMemberEdit::storeFields()
{
    EditRecordSet &r = *data();
    // Stores empty text as null, so an emptied field clears its column instead of leaving an empty
    // string.
    auto text = [&](const char *f, const QString &v) { r.setValue(QLatin1String(f), v.isEmpty() ? QVariant() : QVariant(v)); };
    text("Name", edtName->text().trimmed());
    text("ChildName", edtChildName->text().trimmed());
    text("PetName", edtPetName->text().trimmed());
    text("Sex", cmbSex->currentText());
    r.setValue(QStringLiteral("Birthday"), dateOf(edtBirthday));
    text("LunarBirthday", edtLunarBirthday->text());
    text("Horoscope", cmbHoroscope->currentText().trimmed());
    r.setValue(QStringLiteral("SendBirthday"), chkSendBirthday->isChecked());
    text("Mobile", edtMobile->text().trimmed());
    text("Tel", edtTel->text().trimmed());
    text("Email", edtEmail->text().trimmed());
    text("Area", cmbArea->currentText().trimmed());
    text("Country", cmbCountry->currentText().trimmed());
    text("Province", cmbProvince->currentText().trimmed());
    text("City", cmbCity->currentText().trimmed());
    text("Address", edtAddress->text().trimmed());
    text("ZIP", edtZIP->text().trimmed());
    const int p = cmbPersonnel->currentIndex();
    // The range check covers both no selection (-1) and a box with more entries than ids. The
    // result 0 means nobody, and then the id and the name are both stored as null so that they
    // cannot disagree.
    const qint64 pid = p >= 0 && p < m_personnelIds.size() ? m_personnelIds[p].toLongLong() : 0;
    r.setValue(QStringLiteral("PersonnelID"), pid ? QVariant(pid) : QVariant());
    text("Personnel", pid ? cmbPersonnel->currentText() : QString());
    // An untouched mask reads as "--" and a day such as 2023-02-30 does not exist; neither parses,
    // and both are stored as null.
    const QDate created = QDate::fromString(edtCreateDate->text(), QStringLiteral("yyyy-MM-dd"));
    r.setValue(QStringLiteral("CreateDate"), created.isValid() ? QVariant(created) : QVariant());
    r.setValue(QStringLiteral("IntroducerID"), m_introducerId ? QVariant(m_introducerId) : QVariant());
    // The chain of ancestors is stored only along with an introducer. Without one it is cleared,
    // so no old chain stays behind.
    text("IntroducerIDs", m_introducerId ? m_introducerIds : QString());
    text("Introducer", edtIntroducer->text());
    r.setValue(QStringLiteral("NextTouchDate"), dateOf(edtNextTouchDate));
    text("VIPType", edtVIPType->text());
    r.setValue(QStringLiteral("VIPTypeID"), edtVIPType->property("typeId"));
    text("VIPNO", edtVIPNO->text().trimmed());
    // Stored with its final comma; the form keeps what was typed.
    text("Intro", normalizedIntro(edtIntro->text().trimmed()));
    r.setValue(QStringLiteral("VIPDate"), dateOf(edtVIPDate));
    r.setValue(QStringLiteral("VIPUse"), chkVIPUse->isChecked());
    // The balances are handed over in both modes. What becomes of them is decided by the
    // BalanceWrite rule RecordStarted gave the record set, not by a condition here.
    r.setValue(QStringLiteral("Account"), edtAccount->value());
    r.setValue(QStringLiteral("Times"), numberOf(edtTimes));
    r.setValue(QStringLiteral("Discount"), numberOf(edtDiscount));
    r.setValue(QStringLiteral("Credited"), edtCredited->value());
    r.setValue(QStringLiteral("AvailableCredited"), edtAvailableCredited->value());
    r.setValue(QStringLiteral("Point"), numberOf(edtPoint));
    if (mode() == EditMode::Add) {
        // History totals are typed only for a new member.
        r.setValue(QStringLiteral("AllPayment"), edtAllPayment->value());
        r.setValue(QStringLiteral("FirstPayment"), edtFirstPayment->value());
        r.setValue(QStringLiteral("LatestPayment"), edtLatestPayment->value());
        r.setValue(QStringLiteral("FirstBuyDate"), dateOf(edtFirstBuyDate));
        r.setValue(QStringLiteral("LatestBuyDate"), dateOf(edtLatestBuyDate));
    }
    text("Likes", memLikes->toPlainText());
    text("Taboo", memTaboo->toPlainText());
    text("Remark", memRemark->toPlainText());
    text("Password", m_password);
}

// Works out the lunar birthday and the horoscope once a birthday is entered, replacing what those
// fields held. An empty birthday, or one lunarDateOf gives no result for, leaves both as they are.
void TfrmMemberEdit::birthdayLeft()
{
    const QVariant d = dateOf(edtBirthday);
    if (d.isNull())
        return;
    if (auto lunar = lunarDateOf(d.toDate())) {
        edtLunarBirthday->setText(lunarBirthdayText(*lunar));
        cmbHoroscope->setCurrentText(zodiacText(lunar->zodiac()));
    }
}

// Takes over the terms of a type, whether picked by the user or given on opening. Times and
// discount follow the type in every mode, and a type without them empties the fields. The value
// and the credit follow it only while adding.
void TfrmMemberEdit::applyVIPType(const VIPTypeValues &type)
{
    edtVIPType->setText(type.name);
    edtVIPType->setProperty("typeId", type.id);
    edtTimes->setText(type.times ? QString::number(*type.times) : QString());
    edtDiscount->setText(type.discount ? QString::number(*type.discount, 'f', 2) : QString());
    // An existing member keeps its stored value and credit: those move through
    // card maintenance, never by choosing a type.
    if (mode() != EditMode::Add)
        return;
    // A type without a value clears the member's value too.
    edtAccount->setValue(type.account ? QVariant(*type.account) : QVariant());
    edtCredited->setValue(type.credited ? QVariant(*type.credited) : QVariant());
    // All of the credit is still available at the start: a type with a credit of 500 gives 500 in
    // both fields.
    edtAvailableCredited->setValue(edtCredited->value());
}

// True means the caller must stop. That is so when the number is taken, which is reported with the
// focus on the field, and also when the query fails, as the number could then not be checked. An
// empty number is not handled here; both callers test for it first.
bool TfrmMemberEdit::refuseUsedNumber(const QString &number)
{
    ResultSet rs;
    if (!m_ctx.db->OpenQuery(vipNumberCountSql(number, recordId()), rs))
        return true;
    if (!rs.isEmpty() && rs.integer(0, QStringLiteral("CountID")) > 0) {
        edtVIPNO->setFocus();
        inform(s("NumberUsed") + CleanCaption(caption(QStringLiteral("VIPNO"))));
        return true;
    }
    return false;
}

// Gathers the options the point rules need, read anew on each call. RecommendPoint stays text,
// while a PointStart that is not a number becomes 0.
MemberOptions TfrmMemberEdit::memberOptions() const
{
    MemberOptions o;
    o.useRecommend = option("UseRecommend") == QLatin1String("True");
    o.recommendPoint = option("RecommendPoint").trimmed();
    o.usePointStart = option("UsePointStart") == QLatin1String("True");
    o.pointStart = option("PointStart").toDouble();
    o.inspectPoint = option("InspectPoint") == QLatin1String("True");
    o.inspectMember = option("InspectMember") == QLatin1String("True");
    return o;
}

// Collects who and when for the vouchers. The member's name and personnel come from the form as it
// stands, saved or not; personnel is the person chosen for the member, while user is the one
// logged in.
MemberVoucherContext TfrmMemberEdit::voucherContext() const
{
    MemberVoucherContext c;
    c.memberId = recordId();
    c.memberName = edtName->text().trimmed();
    const int p = cmbPersonnel->currentIndex();
    c.personnelId = p >= 0 && p < m_personnelIds.size() ? m_personnelIds[p].toLongLong() : 0;
    c.personnel = c.personnelId ? cmbPersonnel->currentText() : QString();
    c.userId = m_ctx.personnelId;
    c.userName = userName();
    c.today = today();
    return c;
}

// Runs when the card number is left and after a card has been read. A number used as a main card
// stops everything. A number on another member's list of cards can, if the user agrees, be taken
// from that member, who then becomes the introducer. Last comes the referral award.
void TfrmMemberEdit::vipNumberLeft()
{
    const QString number = edtVIPNO->text().trimmed();
    if (!number.isEmpty()) {
        if (refuseUsedNumber(number))
            return;
        ResultSet owner;
        // A failed query is treated like no owner: no question is asked and the number stays as
        // entered.
        if (m_ctx.db->OpenQuery(secondaryCardOwnerSql(number, recordId()), owner) && !owner.isEmpty()) {
            const QString name = owner.text(0, QStringLiteral("Name"));
            if (AskYesNo(this, s("SecondaryCardQuestion").arg(name))) {
                const qint64 ownerId = owner.integer(0, QStringLiteral("ID"));
                // The owner's list without this one card. It is written by a statement of its own,
                // ahead of the save of the member being edited.
                const QString remaining = introWithoutCard(owner.text(0, QStringLiteral("Intro")), number);
                // Taken off the owner's list at once, so the card cannot be activated twice.
                if (m_ctx.db->ExecuteSql(s("IntroUpdateSql").arg(sql::quote(remaining)).arg(ownerId))) {
                    // Set only after the owner's list has been updated. If that fails, the
                    // introducer stays as it was, so the form never claims a card the owner still
                    // holds.
                    m_introducerId = ownerId;
                    // The chain lists the owner's ancestors and the owner itself.
                    m_introducerIds = introducerChainFor(owner.text(0, QStringLiteral("IntroducerIDs")), ownerId);
                    edtIntroducer->setText(name);
                }
            }
        }
    }
    // Also reached with an empty number, since the introducer may have been picked with the
    // button. pickIntroducer grants nothing itself; the award is looked at when the card number is
    // next left.
    grantReferralAward(*m_ctx.db, memberOptions(), m_award, voucherContext(), m_introducerId, edtIntroducer->text());
}

// Lets the user choose the introducer from the members. Closing the list without a choice clears
// the introducer, and as the field is read-only this is how one is removed.
void TfrmMemberEdit::pickIntroducer()
{
    TfrmModalSelect dlg(m_ctx, this);
    dlg.setTableName(kTable);
    dlg.setColumns(s("IntroducerColumns"));
    // Keeps the member itself out of the list, so nobody can be picked as their own introducer.
    // The text is a fragment that begins with AND because it is added to a condition.
    dlg.setExtraCondition(QStringLiteral("AND (ID <> ") + QString::number(recordId()) + QStringLiteral(") "));
    // selectRun, when set, answers in place of the user, so the dialog need not be shown.
    const bool ok = selectRun ? selectRun(dlg) : dlg.exec() == QDialog::Accepted;
    if (ok && dlg.hasSelection()) {
        m_introducerId = dlg.selectedId();
        m_introducerIds = introducerChainFor(dlg.value(QStringLiteral("IntroducerIDs")).toString(), m_introducerId);
        edtIntroducer->setText(dlg.value(QStringLiteral("Name")).toString());
    } else {
        m_introducerId = 0;
        m_introducerIds.clear();
        edtIntroducer->clear();
    }
}

// Takes the new picture into memory and marks it as changed; the database sees it only in
// AfterPost. An unreadable file gives no bytes, and false is returned with the present photo
// untouched.
bool TfrmMemberEdit::loadPhotoFile(const QString &file)
{
    const QByteArray bytes = photoBytesFromFile(file);
    if (bytes.isEmpty())
        return false;
    m_photo = bytes;
    m_photoChanged = true;
    QPixmap pm;
    pm.loadFromData(m_photo);
    imgPhoto->setPixmap(pm.scaled(imgPhoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return true;
}

// Empty bytes together with the changed flag make AfterPost write an empty photo. Clearing the
// bytes alone would leave the stored one in place.
void TfrmMemberEdit::clearPhoto()
{
    m_photo.clear();
    m_photoChanged = true;
    imgPhoto->setPixmap(QPixmap());
}

// Shows the bytes held in memory, so a photo that was just loaded can be viewed before it is
// saved.
void TfrmMemberEdit::showPhoto()
{
    TfrmShowPhoto viewer(m_photo, this);
    viewer.exec();
}

void TfrmMemberEdit::passwordExecute()
{
    // Clearing a password needs rights that are in use and the operation granted. Without a rights
    // object it is refused, the reverse of the receipt button, which is allowed in that case.
    const bool canClear = m_ctx.rights && m_ctx.rights->useRight() && m_ctx.rights->HasOperation(32);
    // No result means the password stays as it is. A result is only kept in m_password and is
    // written with the next save.
    if (const auto stored = askSalePassword(m_password, mode() != EditMode::Add, canClear, this, passwordRun))
        m_password = *stored;
}

void TfrmMemberEdit::readCardExecute()
{
    const QString number = readCardForField(SettingsFile::current());
    if (number.isEmpty()) {
        // The field keeps its number: an empty read must not clear the member's card on the next save.
        inform(Str(QStringLiteral("Cards/ReadFailed")));
        return;
    }
    edtVIPNO->setText(number);
    edtVIPNO->setFocus();
    // Called directly because setText does not emit editingFinished, and a number read from a card
    // needs the same checks as a typed one.
    vipNumberLeft();
}

// Writes the number now in the field, whether or not the member has been saved with it. An empty
// field is refused, and any result is reported through cardWriteMessage.
void TfrmMemberEdit::writeCardExecute()
{
    const QString number = edtVIPNO->text().trimmed();
    if (number.isEmpty()) {
        edtVIPNO->setFocus();
        inform(Str(QStringLiteral("Cards/Require")).arg(CleanCaption(caption(QStringLiteral("VIPNO")))));
        return;
    }
    inform(cardWriteMessage(writeCardFromField(SettingsFile::current(), number)));
}

// Opens the receipt dialog for the stored member. The name handed over is the one in the field, so
// an edit not yet saved appears on the receipt. A name is required even though the id identifies
// the member.
void TfrmMemberEdit::cashInExecute()
{
    const QString name = edtName->text().trimmed();
    if (name.isEmpty()) {
        edtName->setFocus();
        inform(Str(QStringLiteral("Members/Required")).arg(CleanCaption(caption(QStringLiteral("Name")))));
        return;
    }
    // A receipt names a stored member: a new member is saved first.
    if (mode() == EditMode::Add) {
        inform(Str(QStringLiteral("CashIn/SaveMemberFirst")));
        return;
    }
    TfrmCashInModalEdit dlg(m_ctx, this);
    // False means the voucher could not be read and the dialog has already said so, so no second
    // message is given.
    if (!dlg.start(TfrmCashInModalEdit::New, recordId(), name))
        return;
    if (cashInRun)
        cashInRun(dlg);
    else
        dlg.exec();
}

// Checks the name, the type and the card number, then fills the record and saves it. The checks
// come before storeFields so that a refused form leaves the record set untouched. Each refusal
// puts the focus on what has to be corrected.
bool TfrmMemberEdit::ValidateAndSave()
{
    auto refuse = [this](QWidget *w, const QString &field) {
        w->setFocus();
        inform(Str(QStringLiteral("Members/Required")).arg(CleanCaption(caption(field))));
        return false;
    };
    if (edtName->text().trimmed().isEmpty())
        return refuse(edtName, QStringLiteral("Name"));
    // The focus goes to the button, because the type field is read-only and a type can only be
    // picked.
    if (edtVIPType->text().trimmed().isEmpty())
        return refuse(btnVIPType, QStringLiteral("VIPType"));
    const QString number = edtVIPNO->text().trimmed();
    // Checked again although vipNumberLeft did so, because another workstation may have taken the
    // number since then.
    if (!number.isEmpty() && refuseUsedNumber(number))
        return false;
    storeFields();
    EditRecordSet &r = *data();
    const MemberVoucherContext who = voucherContext();
    const MemberOptions opts = memberOptions();
    const bool add = mode() == EditMode::Add;
    if (add) {
        // The id is fixed before the save, so the points voucher in BeforePost and the photo in
        // AfterPost can refer to the same member.
        r.setValue(QStringLiteral("ID"), recordId());
        r.setValue(QStringLiteral("GUID"), session()->RecordGuid);
        r.setValue(QStringLiteral("Closed"), 0);
        if (option("UseCode") == QLatin1String("True"))
            r.setValue(QStringLiteral("Code"), edtCode->text().trimmed());
        r.setValue(QStringLiteral("SaleNumber"), 0);
        r.setValue(QStringLiteral("OperatorID"), m_ctx.personnelId);
        r.setValue(QStringLiteral("Operator"), who.userName);
        if (!opts.inspectMember) {
            // Without member approval a new member is approved at once.
            r.setValue(QStringLiteral("InspectorID"), who.personnelId ? QVariant(who.personnelId) : QVariant());
            r.setValue(QStringLiteral("Inspected"), true);
            r.setValue(QStringLiteral("Inspector"), who.personnel.isEmpty() ? QVariant() : QVariant(who.personnel));
            r.setValue(QStringLiteral("InspectingState"), s("Approved"));
            const QDate d = QDate::fromString(who.today, QStringLiteral("yyyy-MM-dd"));
            r.setValue(QStringLiteral("SubmitDate"), d);
            r.setValue(QStringLiteral("InspectedDate"), d);
        }
    } else if (option("UseCode") == QLatin1String("True")) {
        // With codes not in use the code of an existing member is not set at all, so the hidden
        // field cannot change it.
        r.setValue(QStringLiteral("Code"), edtCode->text().trimmed());
    }
    // Derived from the name on every save, so the search initials follow a renamed member.
    r.setValue(QStringLiteral("PYCode"), PinyinInitials(edtName->text().trimmed()));
    const QVariant birthday = dateOf(edtBirthday);
    if (!birthday.isNull())
        r.setValue(QStringLiteral("Age"), memberAge(birthday.toDate(), QDate::fromString(who.today, QStringLiteral("yyyy-MM-dd"))));

    // The record, its vouchers and the photo are written together (AfterPost).
    if (!SaveRecord())
        return false;
    // Reset only after a successful save. After a failed one the flag stays set, and the next
    // attempt writes the photo again.
    m_photoChanged = false;
    return true;
}

// Writes the photo if it was changed and reports a failure by message and by returning false. It
// uses the same database connection as the record, which it needs in order to take part in the
// same transaction.
bool TfrmMemberEdit::AfterPost()
{
    if (m_photoChanged && !writeMemberPhoto(m_ctx.db->connection(), recordId(), m_photo)) {
        inform(Str(QStringLiteral("WriteFailed")));
        return false;
    }
    return true;
}

// Adds the opening points voucher to the statements saved with a new member. It applies only if
// points above 0 were typed, the recommend option is on and members need no approval: 50 typed
// points go on to the next test, while the default 0 ends here.
void TfrmMemberEdit::BeforePost(QString &extraSql)
{
    // A new member's typed points come with their voucher, in the same transaction.
    const double points = numberOf(edtPoint).toDouble();
    const MemberOptions opts = memberOptions();
    if (mode() != EditMode::Add || opts.inspectMember || points <= 0 || !opts.useRecommend)
        return;
    // Stays 0 when the query fails or there is no row yet, so the rule below then sees no earlier
    // payments.
    double stored = 0;
    ResultSet rs;
    if (m_ctx.db->OpenQuery(s("AllPaymentSql").arg(recordId()), rs) && !rs.isEmpty())
        stored = rs.number(0, QStringLiteral("AllPayment"));
    if (!initialPointsDue(opts, true, points, stored))
        return;
    InitialPointsInput in;
    in.member = voucherContext();
    in.points = points;
    in.inspectPoint = opts.inspectPoint;
    // Asked for only once the voucher is known to be due, so a member saved without one uses up no
    // voucher id.
    in.newPointId = m_ctx.db->NextID(QStringLiteral("U_Point"));
    in.newGuid = Database::NewGuid();
    // An id of 0 or less is no usable id, and then no voucher is added. The batch is appended so
    // that statements already in extraSql are kept.
    if (in.newPointId > 0)
        extraSql += initialPointsBatch(in);
}

} // namespace tyke
