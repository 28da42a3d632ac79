// The compose window: recipients (members or typed or imported numbers), the text
// with its character count, an optional time, and the account that sends it.
#pragma once
#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tyke {

struct FrameworkContext;
class TdmSMS;

struct SmsEditRequest {
    enum class Mode { New, Edit };
    QString caption;
    Mode mode = Mode::New;
    qint64 accountId = -1;   // -1: the first account
    qint64 rowId = 0;        // Edit: the row and the folder it is in
    int rowFolder = 0;
    QString recipients;
    QString text;
    bool hideSave = false;   // a new message is sent, not saved
    bool hideSend = false;   // a new draft is saved, not sent
};

class TfrmSMSEdit : public QDialog {
    Q_OBJECT
public:
    // context: the member picker's database, rights and catalogue (null: no picker).
    TfrmSMSEdit(TdmSMS &dm, FrameworkContext *context, QWidget *parent = nullptr);

    void open(const SmsEditRequest &request);
    // An edit request for a stored row (its numbers, text, time and account).
    static bool requestForRow(TdmSMS &dm, qint64 rowId, const QString &caption, SmsEditRequest *out);

    QLineEdit *edtMobile = nullptr;
    QPushButton *btnRecipients = nullptr;
    QPushButton *btnImport = nullptr;
    QGroupBox *grpContent = nullptr;
    QPlainTextEdit *memContent = nullptr;
    QCheckBox *chkTiming = nullptr;
    QDateTimeEdit *dtTiming = nullptr;
    QComboBox *cmbAccount = nullptr;
    QAction *actSend = nullptr;
    QAction *actSave = nullptr;
    QAction *actCheck = nullptr;
    QAction *actClear = nullptr;

    // Saves as the folder (outbox or drafts); true when something was stored (the
    // window then closes with OK). Messages say why not.
    bool save(int folder);
    // The picker and the file dialog; tests answer them instead.
    std::function<QString()> pickMembers;
    std::function<QString()> chooseNumberFile;
    // The text shown after a successful save (counts included).
    QString lastSummary() const { return m_summary; }

private:
    QString runMemberPicker();
    void importNumbers();
    void checkContent();
    qint64 chosenAccount() const;

    TdmSMS &m_dm;
    FrameworkContext *m_ctx;
    SmsEditRequest m_request;
    QString m_summary;
};

} // namespace tyke
