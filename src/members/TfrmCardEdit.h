// "设置读写卡器": the port of the IC card reader and the cards' security code,
// each saved only after a test on the reader has passed.
#pragma once
#include "foundation/SettingsFile.h"
#include "framework/TfrmModal.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tyke {

class TfrmCardEdit : public TfrmModalSet {
    Q_OBJECT
public:
    explicit TfrmCardEdit(SettingsFile settings, QWidget *parent = nullptr);

    // The port of the list entry: COM1-COM4 are 1-4, USB is 100.
    int port() const;
    void testReaderExecute();
    void testReadExecute();
    void testWriteExecute();

    QComboBox *cmbPort = nullptr;
    QLineEdit *edtPassword = nullptr;
    QLabel *lblWarning = nullptr;
    QPushButton *btnTestReader = nullptr, *btnTestRead = nullptr, *btnTestWrite = nullptr;

protected:
    bool ValidateAndSave() override { return true; }

private:
    void write(const char *key, const QString &value);
    SettingsFile m_settings;
};

// Whether the card buttons may be shown: a port is saved and a reader answers on it.
bool cardReaderReadyFromSettings(const SettingsFile &settings);

} // namespace tyke
