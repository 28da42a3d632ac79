/*
 * Lets the user edit a stored list of entries and loads such lists into combo boxes.
 * RefreshDataList joins the two: once the dialog reports a change, it empties the box and has
 * FillDataList load it again.
 */
#include "framework/DataListEditing.h"

#include "foundation/MessageBoxes.h"

#include "framework/FrameworkContext.h"
#include "framework/TfrmCustomizeDataEdit.h"

#include <QComboBox>

namespace tyke {

bool EditDataList(FrameworkContext &context, QWidget *parent, const QString &key, const QString &caption)
{
    TfrmCustomizeDataEdit dlg(context, parent);
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    dlg.setKey(key);
    RunModal(dlg);
    return dlg.changed();
}

void FillDataList(FrameworkContext &context, QComboBox *editor, const QString &key, DataListKind kind)
{
    // A box that already has entries is left as it is, which is why RefreshDataList must clear it
    // before calling here.
    if (!editor || editor->count() > 0 || !context.db)
        return;
    const QString text = editor->currentText();
    editor->addItems(DataListStore(*context.db).dropDownEntries(key, kind));
    // Filling must not replace what the user typed.
    if (editor->isEditable())
        editor->setEditText(text);
}

void RefreshDataList(FrameworkContext &context, QComboBox *editor, const QString &caption, DataListKind kind,
                     const QString &key)
{
    if (!EditDataList(context, editor ? editor->window() : nullptr, key, caption) || !editor)
        return;
    // clear() also empties the edit field, so the typed text is saved first and put back after the
    // reload.
    const QString text = editor->currentText();
    editor->clear();
    FillDataList(context, editor, key, kind);
    if (editor->isEditable())
        editor->setEditText(text);
}

} // namespace tyke
