#include "foundation/TfrmOptionEdit.h"

#include "foundation/BrandArt.h"
#include "foundation/TOptionStore.h"
#include "foundation/WheelGuard.h"
#include "resources/StringTable.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tyke {
namespace {
QString O(const QString &key) { return Str(QStringLiteral("Options/") + key); }
} // namespace

TfrmOptionEdit::TfrmOptionEdit(TOptionStore &options, const QString &backupDir, QWidget *parent)
    : QDialog(parent), m_options(options), m_values(TOptionEditValues::load(options, backupDir))
{
    setWindowTitle(O(QStringLiteral("Caption")));
    setWindowIcon(BrandArt::windowIcon());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(14, 12, 14, 12);
    root->setSpacing(10);

    auto *hint = new QLabel(O(QStringLiteral("Hint")), this);
    hint->setStyleSheet(QStringLiteral("color: #3b5f8a;"));
    root->addWidget(hint);

    auto *security = new QGroupBox(O(QStringLiteral("GroupSecurity")), this);
    auto *sg = new QGridLayout(security);
    sg->setHorizontalSpacing(8);
    m_useRight = new QCheckBox(O(QStringLiteral("UseRight")), security);
    m_useSalePassword = new QCheckBox(O(QStringLiteral("UseSalePassword")), security);
    m_salePassword = new QLineEdit(security);
    m_salePassword->setEchoMode(QLineEdit::Password);
    auto *saleLabel = new QLabel(O(QStringLiteral("DefaultSalePassword")), security);
    saleLabel->setBuddy(m_salePassword);
    m_useBackup = new QCheckBox(O(QStringLiteral("UseAutoBackup")), security);
    m_backupPath = new QLineEdit(security);
    m_backupPath->setMinimumWidth(260);
    m_browse = new QPushButton(O(QStringLiteral("Browse")), security);
    auto *backupLabel = new QLabel(O(QStringLiteral("BackupPath")), security);
    backupLabel->setBuddy(m_backupPath);
    sg->addWidget(m_useRight, 0, 0, 1, 3);
    sg->addWidget(m_useSalePassword, 1, 0, 1, 3);
    sg->addWidget(saleLabel, 2, 0);
    sg->addWidget(m_salePassword, 2, 1, 1, 2);
    sg->addWidget(m_useBackup, 3, 0, 1, 3);
    sg->addWidget(backupLabel, 4, 0);
    sg->addWidget(m_backupPath, 4, 1);
    sg->addWidget(m_browse, 4, 2);
    root->addWidget(security);

    auto *remind = new QGroupBox(O(QStringLiteral("GroupRemind")), this);
    auto *rg = new QGridLayout(remind);
    rg->setHorizontalSpacing(6);
    rg->setVerticalSpacing(6);
    const auto &keys = TOptionEditValues::remindKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        const int row = int(i) % 6;
        const int col = int(i) / 6 * 4;
        auto *label = new QLabel(O(QLatin1String(keys[i])), remind);
        auto *box = new QSpinBox(remind);
        box->setRange(0, 30);
        box->setValue(m_values.remindDays[i]);
        box->setAlignment(Qt::AlignRight);
        box->setMinimumWidth(56);
        label->setBuddy(box);
        rg->addWidget(label, row, col, Qt::AlignRight);
        rg->addWidget(box, row, col + 1);
        rg->addWidget(new QLabel(O(QStringLiteral("DaysSuffix")), remind), row, col + 2);
        m_remind[i] = box;
    }
    rg->setColumnMinimumWidth(3, 18);
    root->addWidget(remind);

    auto *booking = new QGroupBox(O(QStringLiteral("GroupBooking")), this);
    auto *bg = new QHBoxLayout(booking);
    auto *slotLabel = new QLabel(O(QStringLiteral("ReserveSlotMinutes")), booking);
    m_slot = new QSpinBox(booking);
    m_slot->setRange(TOptionEditValues::kSlotMin, TOptionEditValues::kSlotMax);
    m_slot->setSingleStep(15);
    m_slot->setValue(m_values.ReserveSlotMinutes);
    m_slot->setAlignment(Qt::AlignRight);
    m_slot->setMinimumWidth(64);
    slotLabel->setBuddy(m_slot);
    bg->addWidget(slotLabel);
    bg->addWidget(m_slot);
    bg->addWidget(new QLabel(O(QStringLiteral("MinutesSuffix")), booking));
    bg->addStretch(1);
    root->addWidget(booking);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(O(QStringLiteral("Ok")), QDialogButtonBox::AcceptRole);
    buttons->addButton(O(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmOptionEdit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmOptionEdit::reject);
    root->addWidget(buttons);

    m_useRight->setChecked(m_values.UseRight);
    m_useSalePassword->setChecked(m_values.UseSalePassword);
    m_salePassword->setText(m_values.DefaultSalePassword);
    m_useBackup->setChecked(m_values.UseAutoBackup);
    m_backupPath->setText(QDir::toNativeSeparators(m_values.BackupPath));
    connect(m_useSalePassword, &QCheckBox::toggled, this, &TfrmOptionEdit::updateEnabled);
    connect(m_useBackup, &QCheckBox::toggled, this, &TfrmOptionEdit::updateEnabled);
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, O(QStringLiteral("ChooseFolder")),
                                                              m_backupPath->text());
        if (!dir.isEmpty())
            m_backupPath->setText(QDir::toNativeSeparators(TOptionEditValues::normalisedFolder(dir)));
    });
    updateEnabled();
    // The day counts take the wheel only when focused.
    GuardWheel(this);
}

void TfrmOptionEdit::updateEnabled()
{
    const bool sale = m_useSalePassword->isChecked();
    m_salePassword->setEnabled(sale);
    if (!sale)
        m_salePassword->clear();
    const bool backup = m_useBackup->isChecked();
    m_backupPath->setEnabled(backup);
    m_browse->setEnabled(backup);
}

void TfrmOptionEdit::accept()
{
    m_values.UseRight = m_useRight->isChecked();
    m_values.UseSalePassword = m_useSalePassword->isChecked();
    m_values.DefaultSalePassword = m_values.UseSalePassword ? m_salePassword->text() : QString();
    m_values.UseAutoBackup = m_useBackup->isChecked();
    m_values.BackupPath = m_backupPath->text();
    for (size_t i = 0; i < m_remind.size(); ++i)
        m_values.remindDays[i] = m_remind[i]->value();
    m_values.ReserveSlotMinutes = m_slot->value();
    // A failed write has shown its message; the dialog closes all the same.
    m_values.save(m_options);
    QDialog::accept();
}

} // namespace tyke
