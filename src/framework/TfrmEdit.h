// The record editor base: works on the opener's data set, starts a record for
// its mode, saves it with the editor's own statements in one transaction, and
// continues with the next record.
#pragma once
#include "framework/RecordEditSession.h"
#include "framework/TfrmResult.h"

#include <memory>

namespace tyke {

class EditRecordSet;

// Kinds of data-bound editors the first-editor rule knows; Other marks an
// editor (check box, memo, plain pick list...) that the rule passes over.
enum class BoundEditorKind { Text, Mask, DataList, Button, Date, Money, Other };

class TfrmEdit : public TfrmResult {
    Q_OBJECT
public:
    explicit TfrmEdit(FrameworkContext &context, QWidget *parent = nullptr);
    ~TfrmEdit() override;

    // What the opener hands over: its data set, the source key (page table + "." +
    // editor table), the mode and the context list.
    void open(EditRecordSet *data, const QString &key, EditMode mode, const QStringList &context);
    // Same, the editor keeping the data set for its lifetime.
    void open(std::unique_ptr<EditRecordSet> data, const QString &key, EditMode mode, const QStringList &context);
    QString table() const;
    const QString &key() const { return m_key; }
    RecordEditSession *session() const { return m_session.get(); }
    EditRecordSet *data() const { return m_data; }
    EditMode mode() const { return m_session ? m_session->mode() : EditMode::View; }
    QStringList context() const { return m_session ? m_session->context() : QStringList(); }

    QAction *actNext = nullptr;
    QAction *actPrior = nullptr;
    QPushButton *btnNext = nullptr;

    // Registers the editor that shows a column (in form order). The first one of
    // the six kinds gets the first-editor rule. When a changed record is saved,
    // a column whose editor still shows what it showed when the record started
    // is not written: the stored value stays, at its full precision, whatever
    // the descendant put into the data set for it.
    void bindEditor(QWidget *editor, const QString &field, BoundEditorKind kind = BoundEditorKind::Other);
    // Whether the person changed the editor of a column since the record started.
    bool editorChanged(const QString &field) const;
    // Applies the rule of its kind to the first bound editor only.
    void ConfigureEditors();
    // Starts the first record now rather than at the first show (idempotent);
    // false when the editor could not start and has closed.
    bool startEditing();

protected:
    void SetCaptions() override;
    virtual void StartRecord();
    // A record has started (the first, or the next one): descendants fill their form.
    virtual void RecordStarted() {}
    // Appends the editor's own statements (each followed by " GO "). Runs inside
    // the save's transaction, after a new record took its final ID (recordId):
    // reads and NextID made here count for the save. Shows no message.
    virtual void BeforePost(QString &extraSql) = 0;
    // Further writes of the editor after the record, in the save's transaction
    // (a photo, detail rows); false rolls the whole save back. The editor shows
    // its own message.
    virtual bool AfterPost() { return true; }
    bool SaveRecord();
    void nextExecute();
    void closeEditor() override;
    void showEvent(QShowEvent *event) override;

private:
    struct Bound {
        QWidget *editor;
        QString field;
        BoundEditorKind kind;
        QVariant shown; // what the editor showed when the record started
    };
    void rememberShown();
    EditRecordSet *m_data = nullptr;
    std::unique_ptr<EditRecordSet> m_ownedData;
    QString m_key;
    EditMode m_openMode = EditMode::View;
    QStringList m_openContext;
    std::unique_ptr<RecordEditSession> m_session;
    QList<Bound> m_bound;
    bool m_started = false;
};

} // namespace tyke
