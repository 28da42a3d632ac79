/*
 * Edits the studio's U_Company row through one EditRecordSet. load() must come first: it opens the
 * row for editing or starts a new one and fills the widgets, and ValidateAndSave() copies them
 * back and posts, refusing to run while m_record is null. The country, province and city boxes
 * form a chain in which fillRegion() rebuilds each lower list from the texts above it. The logo
 * lives outside the widgets as raw bytes in m_logo, and m_logoChanged decides whether it is
 * written at all.
 */
#include "admin/TfrmCompanyEdit.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "engine/SqlText.h"
#include "foundation/MessageBoxes.h"
#include "framework/CaptionText.h"
#include "framework/EditRecordSet.h"
#include "framework/FrameworkContext.h"
#include "resources/StringTable.h"
#include "rights/TRightControl.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString c(const char *key) { return Str(QStringLiteral("Company/") + QLatin1String(key)); }
const QString kTable = QStringLiteral("U_Company");
// Text from an editor: trimmed, blank as NULL.
QVariant textValue(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}
} // namespace

TfrmCompanyEdit::TfrmCompanyEdit(FrameworkContext &context, QWidget *parent) : TfrmModalSet(parent), m_ctx(context)
{
    setWindowTitle(c("Caption"));
    setBanner(QStringLiteral("BITMAP_Company"));
    auto *hint = new QLabel(c("Hint"), this);
    QFont f = hint->font();
    f.setBold(true);
    hint->setFont(f);
    body()->addWidget(hint);

    auto line = [this] { return new QLineEdit(this); };
    edtName = line();
    edtAddress = line();
    edtZIP = line();
    edtTel = line();
    edtFax = line();
    edtWeb = line();
    edtEmail = line();
    edtBank = line();
    edtAccounts = line();
    cmbPersonnel = new QComboBox(this);
    cmbPersonnel->setEditable(true);
    cmbCountry = new QComboBox(this);
    cmbProvince = new QComboBox(this);
    cmbCity = new QComboBox(this);
    // Editable, so a place that is not in the lists can still be typed and saved.
    for (QComboBox *b : {cmbCountry, cmbProvince, cmbCity})
        b->setEditable(true);
    memRemark = new QPlainTextEdit(this);
    memRemark->setFixedHeight(64);
    imgLogo = new QLabel(this);
    imgLogo->setFixedSize(120, 90);
    imgLogo->setFrameShape(QFrame::StyledPanel);
    imgLogo->setAlignment(Qt::AlignCenter);
    btnLoadLogo = new QPushButton(c("LoadLogo"), this);
    btnClearLogo = new QPushButton(c("ClearLogo"), this);

    // Two columns of fields, the name and the address across both.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    int row = 0;
    // Captures this alone and takes the caption from caption(), so a display name set in the
    // catalogue shows here too; the asterisk marks a field that ValidateAndSave() insists on.
    auto label = [this](const QString &field, bool required = false) {
        return new QLabel(caption(field) + (required ? QStringLiteral("*:") : QStringLiteral(":")), this);
    };
    grid->addWidget(label(QStringLiteral("Name"), true), row, 0);
    grid->addWidget(edtName, row++, 1, 1, 3);
    // Puts two fields on one grid row and advances row only with the last widget. Name takes row
    // 0, so the first pair lands on row 1 and the City and Bank pair on row 5.
    auto pair = [&](const char *a, QWidget *wa, const char *b, QWidget *wb) {
        grid->addWidget(label(QLatin1String(a)), row, 0);
        grid->addWidget(wa, row, 1);
        grid->addWidget(label(QLatin1String(b)), row, 2);
        grid->addWidget(wb, row++, 3);
    };
    pair("Personnel", cmbPersonnel, "Tel", edtTel);
    pair("Fax", edtFax, "Email", edtEmail);
    pair("Web", edtWeb, "ZIP", edtZIP);
    pair("Country", cmbCountry, "Province", cmbProvince);
    pair("City", cmbCity, "Bank", edtBank);
    grid->addWidget(label(QStringLiteral("Accounts")), row, 0);
    grid->addWidget(edtAccounts, row++, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Address")), row, 0);
    grid->addWidget(edtAddress, row++, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Remark")), row, 0, Qt::AlignTop);
    grid->addWidget(memRemark, row++, 1, 1, 3);
    auto *logoButtons = new QVBoxLayout;
    logoButtons->addWidget(btnLoadLogo);
    logoButtons->addWidget(btnClearLogo);
    logoButtons->addStretch(1);
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(imgLogo);
    logoRow->addLayout(logoButtons);
    logoRow->addStretch(1);
    grid->addWidget(label(QStringLiteral("Logo")), row, 0, Qt::AlignTop);
    grid->addLayout(logoRow, row++, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    body()->addLayout(grid);
    setMinimumWidth(620);

    // Only a change of country or province has lists below it to rebuild; the city is the end of
    // the chain.
    connect(cmbCountry, &QComboBox::currentTextChanged, this, [this] { fillRegion(cmbProvince); });
    connect(cmbProvince, &QComboBox::currentTextChanged, this, [this] { fillRegion(cmbCity); });
    connect(btnLoadLogo, &QPushButton::clicked, this, [this] {
        // An empty name means the choice was cancelled, so neither the logo nor a message changes.
        const QString file = chooseLogo ? chooseLogo() : QFileDialog::getOpenFileName(this, c("Logo"), QString(), c("LogoFilter"));
        if (!file.isEmpty() && !loadLogoFile(file))
            ShowInformation(this, c("LogoUnreadable").arg(file));
    });
    connect(btnClearLogo, &QPushButton::clicked, this, &TfrmCompanyEdit::clearLogo);
}

// Defined here, where EditRecordSet is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TfrmCompanyEdit::~TfrmCompanyEdit() = default;

QString TfrmCompanyEdit::caption(const QString &field) const
{
    // The catalogue's display name wins; without a catalogue, or with an empty name there, the
    // text "Company/" plus the field name is used instead.
    const QString shown = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayName(kTable, field) : QString();
    return shown.isEmpty() ? c(field.toLatin1().constData()) : CleanCaption(shown);
}

// Rebuilds one list from the texts of the boxes above it. With no country the province list holds
// just the blank entry, and the same goes for the city list with no province.
void TfrmCompanyEdit::fillRegion(QComboBox *box)
{
    const QString country = cmbCountry->currentText().trimmed();
    const QString province = cmbProvince->currentText().trimmed();
    QString statement;
    if (box == cmbCountry)
        statement = Str(QStringLiteral("Members/CountrySql"));
    else if (box == cmbProvince)
        statement = country.isEmpty() ? QString() : Str(QStringLiteral("Members/ProvinceSql")).arg(sql::quote(country));
    else
        statement = province.isEmpty() ? QString()
                                       : Str(QStringLiteral("Members/CitySql")).arg(sql::quote(province), sql::quote(country));
    // Taken before clear() and put back afterwards, so a text that is missing from the new list
    // survives, as the box is editable.
    const QString keep = box->currentText();
    {
        // Clearing and adding items would otherwise emit currentTextChanged several times, each
        // one starting another refill of the lists below.
        QSignalBlocker block(box);
        box->clear();
        box->addItem(QString());
        ResultSet rs;
        if (!statement.isEmpty() && m_ctx.db->OpenQuery(statement, rs))
            for (int r = 0; r < rs.rowCount(); ++r)
                box->addItem(rs.value(r, 0).toString());
        box->setCurrentText(keep);
    }
    // The blocker hid the province's change signal, so the city list is refreshed by hand. It
    // depends on the country as well, and would go stale even when the province text stays the
    // same.
    if (box == cmbProvince)
        fillRegion(cmbCity);
}

bool TfrmCompanyEdit::load()
{
    ResultSet rs;
    if (!m_ctx.db->OpenQuery(c("SelectSql"), rs))
        return false;
    // A new record set on each load drops edits still pending in an earlier one.
    m_record = std::make_unique<EditRecordSet>(*m_ctx.db, kTable);
    // The people to choose from: every staff member, as the choice lists offer them.
    cmbPersonnel->clear();
    // The blank first entry lets the contact person be left empty, which is saved as NULL.
    cmbPersonnel->addItem(QString());
    ResultSet people;
    if (m_ctx.db->OpenQuery(Str(QStringLiteral("Rights/PersonnelChoices")), people))
        for (int r = 0; r < people.rowCount(); ++r)
            cmbPersonnel->addItem(people.text(r, QStringLiteral("Name")));

    if (rs.isEmpty()) {
        // The studio's row always has ID 1.
        m_record->append();
        m_record->setValue(QStringLiteral("ID"), 1);
        m_record->setValue(QStringLiteral("GUID"), Database::NewGuid());
        m_record->setValue(QStringLiteral("Closed"), 0);
    } else {
        // The ID comes from the row just read, so an existing row is edited under its own key.
        m_record->setRows({rs.integer(0, QStringLiteral("ID"))}, 0);
        if (!m_record->edit()) {
            ShowInformation(this, messages::kReadFailed);
            return false;
        }
    }
    const EditRecordSet &r = *m_record;
    // A NULL field gives an empty string, so an appended row shows blank editors.
    auto text = [&](const char *f) { return r.value(QLatin1String(f)).toString(); };
    edtName->setText(text("Name"));
    edtAddress->setText(text("Address"));
    edtZIP->setText(text("ZIP"));
    edtTel->setText(text("Tel"));
    edtFax->setText(text("Fax"));
    edtWeb->setText(text("Web"));
    edtEmail->setText(text("Email"));
    edtBank->setText(text("Bank"));
    edtAccounts->setText(text("Accounts"));
    cmbPersonnel->setCurrentText(text("Personnel"));
    {
        // With both boxes blocked, setCurrentText() does not start the cascade. The order matters:
        // each list is filled from the text set just before it, and only then gets its own stored
        // text. The blockers inside fillRegion() restore the blocked state they found, so these
        // stay in force.
        QSignalBlocker a(cmbCountry), b(cmbProvince);
        fillRegion(cmbCountry);
        cmbCountry->setCurrentText(text("Country"));
        fillRegion(cmbProvince);
        cmbProvince->setCurrentText(text("Province"));
        fillRegion(cmbCity);
        cmbCity->setCurrentText(text("City"));
    }
    memRemark->setPlainText(text("Remark"));
    m_logo = r.value(QStringLiteral("Logo")).toByteArray();
    // The bytes now match the row, so an OK without touching the logo leaves that column out of
    // the values set.
    m_logoChanged = false;
    showLogo();
    return true;
}

QString TfrmCompanyEdit::companyName() const { return edtName->text().trimmed(); }

// Decodes the file before touching m_logo, so an unreadable or non-picture file returns false and
// the current logo stays. The original bytes are kept, not the decoded or scaled picture.
bool TfrmCompanyEdit::loadLogoFile(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QPixmap p;
    if (!p.loadFromData(bytes))
        return false;
    m_logo = bytes;
    m_logoChanged = true;
    showLogo();
    return true;
}

void TfrmCompanyEdit::clearLogo()
{
    // Must run before m_logo is cleared. Clearing an already empty logo is no change, but an
    // earlier unsaved change stays marked.
    m_logoChanged = !m_logo.isEmpty() || m_logoChanged;
    m_logo.clear();
    showLogo();
}

void TfrmCompanyEdit::showLogo()
{
    QPixmap p;
    // Scaled to fit 116 by 86, the label's 120 by 90 less 4 each way; a picture of 232 by 86 shows
    // as 116 by 43. Bytes that do not decode leave the label blank but can still be cleared.
    if (!m_logo.isEmpty() && p.loadFromData(m_logo))
        imgLogo->setPixmap(p.scaled(imgLogo->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        imgLogo->clear();
    btnClearLogo->setEnabled(!m_logo.isEmpty());
}

bool TfrmCompanyEdit::ValidateAndSave()
{
    if (!m_record)
        return false;
    if (edtName->text().trimmed().isEmpty()) {
        // Focus is set before the message, so the user returns to the field that needs filling.
        edtName->setFocus();
        ShowInformation(this, Str(QStringLiteral("RightEdit/RequiredFormat")).arg(caption(QStringLiteral("Name"))));
        return false;
    }
    EditRecordSet &r = *m_record;
    r.setValue(QStringLiteral("Name"), textValue(edtName->text()));
    r.setValue(QStringLiteral("Personnel"), textValue(cmbPersonnel->currentText()));
    r.setValue(QStringLiteral("Address"), textValue(edtAddress->text()));
    r.setValue(QStringLiteral("ZIP"), textValue(edtZIP->text()));
    r.setValue(QStringLiteral("Tel"), textValue(edtTel->text()));
    r.setValue(QStringLiteral("Fax"), textValue(edtFax->text()));
    r.setValue(QStringLiteral("Web"), textValue(edtWeb->text()));
    r.setValue(QStringLiteral("Email"), textValue(edtEmail->text()));
    r.setValue(QStringLiteral("Bank"), textValue(edtBank->text()));
    r.setValue(QStringLiteral("Accounts"), textValue(edtAccounts->text()));
    r.setValue(QStringLiteral("Country"), textValue(cmbCountry->currentText()));
    r.setValue(QStringLiteral("Province"), textValue(cmbProvince->currentText()));
    r.setValue(QStringLiteral("City"), textValue(cmbCity->currentText()));
    r.setValue(QStringLiteral("Remark"), textValue(memRemark->toPlainText()));
    // A cleared logo is written as NULL; an untouched one is not set at all.
    if (m_logoChanged)
        r.setValue(QStringLiteral("Logo"), m_logo.isEmpty() ? QVariant() : QVariant(m_logo));
    // Read before post(), since the state is used afterwards to tell an insert from an update.
    const bool wasNew = r.state() == EditRecordSet::State::Insert;
    if (!r.post()) {
        ShowInformation(this, messages::kWriteFailed);
        return false;
    }
    // Further OKs change the row now written.
    if (wasNew) {
        // load() gave the new row ID 1, so the record set can be pointed at it without a query.
        r.setRows({1}, 0);
    }
    // The row is already stored, so failing to reopen it for editing does not turn the save into a
    // failure.
    if (!r.edit())
        return true;
    m_logoChanged = false;
    return true;
}

} // namespace tyke
