// The backup and restore dialog: the user picks the file; in backup mode OK
// writes a consistent copy of the studio's database there (off the window's
// thread), in restore mode the caller reads the chosen path.
#pragma once
#include "framework/TfrmModal.h"

#include <QDate>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace tyke {

class TfrmBackup : public TfrmModalSet {
    Q_OBJECT
public:
    enum class Mode { Backup, Restore };

    // databaseFile: the live file; otherFiles: other open databases that are never a target.
    TfrmBackup(Mode mode, QString databaseFile, QStringList otherFiles, const QString &userDataDir,
               QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    QString path() const;
    QLineEdit *edtPath = nullptr;
    QToolButton *btnPath = nullptr;
    QLabel *lblHint = nullptr;

    // "<UserDataDir>Backup/Tykeshot2009-03-05.db"
    static QString defaultBackupPath(const QString &userDataDir, const QDate &day);
    // Asks for a file as the path button does; tests answer instead of a file dialog.
    std::function<QString(const QString &startPath)> chooseFile;
    void browse();

protected:
    bool ValidateAndSave() override;

private:
    void updateOK();

    Mode m_mode;
    QString m_databaseFile;
    QStringList m_otherFiles;
};

} // namespace tyke
