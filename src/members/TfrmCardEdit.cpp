/*
 * Lets a person choose the card reader's port and the cards' code and try both on the reader, with
 * the outcome of a test deciding what is saved. The constructor fills the edits from the ICCard
 * section; the reader test then stores or blanks the port, and the write test stores, blanks or
 * leaves the code. Nothing waits for the dialog to close. cardReaderReadyFromSettings reads the
 * saved port back and asks the reader again.
 */
#include "members/TfrmCardEdit.h"

#include "foundation/MessageBoxes.h"
#include "foundation/StoredTextCipher.h"
#include "members/CardReader.h"
#include "members/MemoryCardCommands.h"
#include "resources/StringTable.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tyke {

namespace {

QString s(const char *key) { return Str(QStringLiteral("Cards/") + QLatin1String(key)); }
const QString kSection = QStringLiteral("ICCard");

} // namespace

TfrmCardEdit::TfrmCardEdit(SettingsFile settings, QWidget *parent) : TfrmModalSet(parent), m_settings(std::move(settings))
{
    setWindowTitle(s("ReaderTitle"));
    setBanner(QStringLiteral("BITMAP_CARDSET"));
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    cmbPort = new QComboBox(this);
    cmbPort->addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4"),
                       QStringLiteral("USB")});
    edtPassword = new QLineEdit(this);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setMaxLength(6);
    lblWarning = new QLabel(s("ReaderWarning"), this);
    lblWarning->setWordWrap(true);
    lblWarning->setStyleSheet(QStringLiteral("color: #b00020;"));
    form->addRow(s("ReaderPort"), cmbPort);
    form->addRow(s("ReaderPassword") + QStringLiteral(":"), edtPassword);
    form->addRow(QString(), lblWarning);
    body()->addLayout(form);
    auto *tests = new QGridLayout;
    btnTestReader = new QPushButton(s("ReaderTest"), this);
    btnTestRead = new QPushButton(s("ReadTest"), this);
    btnTestWrite = new QPushButton(s("WriteTest"), this);
    tests->addWidget(btnTestReader, 0, 0, 1, 2);
    tests->addWidget(btnTestRead, 1, 0);
    tests->addWidget(btnTestWrite, 1, 1);
    body()->addLayout(tests);
    connect(btnTestReader, &QPushButton::clicked, this, &TfrmCardEdit::testReaderExecute);
    connect(btnTestRead, &QPushButton::clicked, this, &TfrmCardEdit::testReadExecute);
    connect(btnTestWrite, &QPushButton::clicked, this, &TfrmCardEdit::testWriteExecute);
    // The tests save as they run, so by the time the dialog closes there is nothing left to
    // cancel.
    if (btnCancel)
        btnCancel->hide();
    setMinimumWidth(380);

    // Port n shows COMn; USB, a missing value and anything else show USB.
    const int saved = cardPortFromText(m_settings.read(kSection, QStringLiteral("CardPort")));
    cmbPort->setCurrentIndex(saved >= 1 && saved <= 4 ? saved - 1 : 4);
    // The code is stored enciphered. A blank result, as after a failed write test, puts the
    // factory code in the edit.
    const QString code = DecipherText(m_settings.read(kSection, QStringLiteral("CardPassword")));
    edtPassword->setText(code.isEmpty() ? card::kFactoryCode : code);
}

int TfrmCardEdit::port() const
{
    // Entries 0 to 3 are the COM ports, so COM3 at index 2 gives 3. Index 4 and an empty selection
    // (-1) both give 100.
    const int i = cmbPort->currentIndex();
    return i >= 0 && i < 4 ? i + 1 : 100;
}

void TfrmCardEdit::write(const char *key, const QString &value)
{
    m_settings.write(kSection, QLatin1String(key), value);
}

void TfrmCardEdit::testReaderExecute()
{
    if (CardReaderPresent(port())) {
        write("CardPort", QString::number(port()));
        ShowInformation(this, s("ReaderFound"));
    } else {
        // Blanking the port makes cardReaderReadyFromSettings answer false until a later test
        // finds a reader.
        write("CardPort", QString());
        ShowInformation(this, s("ReaderNotFound"));
    }
}

void TfrmCardEdit::testReadExecute()
{
    // An empty number is the sign of a failed read. This test saves nothing, whatever its result.
    const QString number = ReadCardNumber(port());
    ShowInformation(this, number.isEmpty() ? s("ReadFailed") : s("ReadDone").arg(number));
}

void TfrmCardEdit::testWriteExecute()
{
    if (!AskYesNo(this, s("ReaderWarning")))
        return;
    // The test number would replace a member's number: say what is on the card first.
    const QString onCard = ReadCardNumber(port());
    if (!onCard.isEmpty() && onCard != s("TestNumber") && !AskYesNo(this, s("OverwriteQuestion").arg(onCard)))
        return;
    const QString code = edtPassword->text().trimmed();
    switch (writeCardNumber(port(), code, s("TestNumber"))) {
    case CardWriteOutcome::Written:
        // The trimmed code that was just used on the card is the one stored, so spaces around it
        // are never saved.
        write("CardPassword", EncipherText(code));
        ShowInformation(this, s("WriteDone"));
        break;
    case CardWriteOutcome::TooFewTries:
        // The code was not tried, so what is saved stays as it is.
        ShowInformation(this, s("WriteTooFewTries"));
        break;
    default:
        // Every other outcome drops the saved code, so the next opening starts from the factory
        // code. The edit itself keeps what was typed.
        write("CardPassword", QString());
        ShowInformation(this, s("WriteFailed"));
        break;
    }
}

bool cardReaderReadyFromSettings(const SettingsFile &settings)
{
    const QString text = settings.read(kSection, QStringLiteral("CardPort")).trimmed();
    // The blank test has to come first: the dialog shows a missing port as USB, so without it an
    // unset port could be taken for a real one. It also spares the reader a call when no port is
    // saved.
    return !text.isEmpty() && CardReaderPresent(cardPortFromText(text));
}

} // namespace tyke
