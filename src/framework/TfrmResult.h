// The page editor base: OK and Cancel inside the page, the caption group, and
// collapsible field groups. Closing the editor closes its page.
#pragma once
#include "framework/TfrmPage.h"

class QAction;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tyke {

class CollapsibleGroup;

class TfrmResult : public TfrmPage {
    Q_OBJECT
public:
    explicit TfrmResult(FrameworkContext &context, QWidget *parent = nullptr);

    QAction *actOK = nullptr;
    QAction *actCancel = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *captionGroup = nullptr;
    CollapsibleGroup *basicGroup = nullptr;
    bool saved() const { return m_saved; }
    bool isClosed() const { return m_closed; }

    // A group directly under the layout root, open, with its mark.
    CollapsibleGroup *addGroup(const QString &caption);
    void CollapseGroup(CollapsibleGroup *group);
    // The main-window page that holds this editor (closed with it).
    void setHostPage(QWidget *page) { m_hostPage = page; }
    QWidget *hostPage() const { return m_hostPage; }

signals:
    // wrote: OK saved, or an earlier Next saved rows before Cancel (the list
    // that opened the editor reloads them).
    void editorClosed(bool wrote);

protected:
    virtual void SetCaptions();
    virtual bool ValidateAndSave() = 0;
    virtual void okExecute();
    virtual void cancelExecute();
    // Closes the editor and its page.
    virtual void closeEditor();
    void showEvent(QShowEvent *event) override;
    QHBoxLayout *buttonRow() const { return m_buttonRow; }

    bool m_saved = false;
    bool m_wrote = false; // at least one save of this editor succeeded

private:
    QVBoxLayout *m_root = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QWidget *m_hostPage = nullptr;
    bool m_closed = false;
};

} // namespace tyke
