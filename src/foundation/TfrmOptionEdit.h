// The options dialog ("系统选项"): rights, consumption password, automatic backup
// and the advance days of today's reminders; and on a page of its own, where
// this workstation's studio lives (the local file or a PostgreSQL server).
#pragma once
#include "foundation/DatabaseSettings.h"
#include "foundation/SettingsFile.h"
#include "foundation/TOptionEditValues.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace tyke {

class TOptionStore;

class TfrmOptionEdit : public QDialog {
    Q_OBJECT
public:
    // settings: the workstation's settings file, where the database location is kept.
    TfrmOptionEdit(TOptionStore &options, const QString &backupDir, QWidget *parent = nullptr,
                   const SettingsFile &settings = SettingsFile::current());

    // What OK wrote (valid after accept).
    const TOptionEditValues &values() const { return m_values; }

    QCheckBox *chkUseRight() const { return m_useRight; }
    QCheckBox *chkUseSalePassword() const { return m_useSalePassword; }
    QLineEdit *edtDefaultSalePassword() const { return m_salePassword; }
    QCheckBox *chkUseBackup() const { return m_useBackup; }
    QLineEdit *edtBackupPath() const { return m_backupPath; }
    QSpinBox *remindBox(int i) const { return m_remind[size_t(i)]; }
    QSpinBox *slotBox() const { return m_slot; }

    QTabWidget *tabs() const { return m_tabs; }
    QRadioButton *rbLocalFile() const { return m_local; }
    QRadioButton *rbServer() const { return m_serverEngine; }
    QLineEdit *edtHost() const { return m_host; }
    QSpinBox *edtPort() const { return m_port; }
    QLineEdit *edtDatabase() const { return m_database; }
    QLineEdit *edtUser() const { return m_user; }
    QLineEdit *edtPassword() const { return m_password; }
    QPushButton *btnTestConnection() const { return m_test; }
    QLabel *lblTestResult() const { return m_testResult; }
    QLabel *lblRestartNote() const { return m_restartNote; }
    // The database location as the page shows it now.
    DatabaseSettings databaseSettings() const;

public slots:
    void accept() override;
    // Tries the server the page names, off the window's thread.
    void testConnection();

signals:
    // A connection test ended (its text is on the page).
    void connectionTested(bool ok);

private:
    void updateEnabled();
    QWidget *buildDatabasePage();
    void updateDatabasePage();

    TOptionStore &m_options;
    TOptionEditValues m_values;
    QCheckBox *m_useRight = nullptr;
    QCheckBox *m_useSalePassword = nullptr;
    QLineEdit *m_salePassword = nullptr;
    QCheckBox *m_useBackup = nullptr;
    QLineEdit *m_backupPath = nullptr;
    QPushButton *m_browse = nullptr;
    std::array<QSpinBox *, 11> m_remind{};
    QSpinBox *m_slot = nullptr;

    SettingsFile m_settings;
    DatabaseSettings m_loadedDatabase;
    QTabWidget *m_tabs = nullptr;
    QRadioButton *m_local = nullptr;
    QRadioButton *m_serverEngine = nullptr;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QLineEdit *m_database = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_test = nullptr;
    QLabel *m_testResult = nullptr;
    QLabel *m_restartNote = nullptr;
    int m_testsRunning = 0;
};

} // namespace tyke
