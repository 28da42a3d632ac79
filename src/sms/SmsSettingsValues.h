// The SMS settings as the settings dialog edits them: read from the message
// database, checked page by page, written back as global settings.
#pragma once
#include <QString>
#include <QTime>
#include <optional>

namespace tyke {

class TdmSMS;

struct SmsSettingsValues {
    // Page 0
    int autoSendMinutes = 5;
    bool autoResend = false;
    QString gatewayAddress;
    // Page 1
    bool useBirthday = false;
    QTime birthdayTime = QTime(9, 0);
    qint64 birthdayAccount = 0;
    QString birthdayMessage;
    // Page 2 (kept for later; nothing sends them yet)
    bool useSale = false;
    std::optional<QTime> saleTime;     // nothing: at once
    qint64 saleAccount = 0;
    bool useMember = false;
    std::optional<QTime> memberTime;
    qint64 memberAccount = 0;
    // Page 3
    QString memberMessage;

    static SmsSettingsValues load(const TdmSMS &dm);
    // What is missing or wrong on the page, as the message to show; empty when it can be saved.
    QString check(int page) const;
    // Writes the page's keys (the dialog checks first) and reloads the module's settings.
    bool save(TdmSMS &dm, int page) const;
};

} // namespace tyke
