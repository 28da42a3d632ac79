// The modal dialog base: OK runs ValidateAndSave and closes only on success;
// Cancel closes without saving. TfrmModalSet adds a banner picture on top.
#pragma once
#include <QDialog>

class QAction;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tyke {

class TfrmModal : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModal(QWidget *parent = nullptr);

    QAction *actOK = nullptr;
    QAction *actCancel = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    virtual bool ValidateAndSave() = 0;
    // Pick lists and number boxes of the dialog take the wheel only when focused.
    void showEvent(QShowEvent *event) override;
    // The area for the dialog's own controls, above the button row.
    QVBoxLayout *body() const { return m_body; }
    QHBoxLayout *buttonRow() const { return m_buttons; }

private:
    QVBoxLayout *m_body = nullptr;
    QHBoxLayout *m_buttons = nullptr;
};

class TfrmModalSet : public TfrmModal {
    Q_OBJECT
public:
    explicit TfrmModalSet(QWidget *parent = nullptr);
    // Shows the named banner from our resources; empty when there is none.
    void setBanner(const QString &bitmapName);
    QLabel *banner() const { return m_banner; }

private:
    QLabel *m_banner = nullptr;
};

} // namespace tyke
