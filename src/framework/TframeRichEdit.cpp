/*
 * Builds a rich text editor under two tool bars and keeps the bars and the text in step. A user's
 * change on a bar becomes a format holding just the changed property, which mergeFormat applies;
 * in the other direction, each cursor move runs updateTools, which copies the format at the cursor
 * back to the buttons and boxes. The flag m_guard separates the two directions: while it is on,
 * the formatting slots leave the text alone. Files go through openFile and saveFile, which share
 * the static document name that save and print also read.
 */
#include "framework/TframeRichEdit.h"

#include "foundation/MessageBoxes.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

namespace tyke {

namespace {
// Prefixes the key with the string table's group, so g("RichOpen") looks up "Grid/RichOpen".
QString g(const char *key) { return Str(QStringLiteral("Grid/") + QLatin1String(key)); }
}

// Returns a reference so that openFile and saveFile can assign to it. There is one string for all
// instances, and as a function-local static it is filled on the first call, when the string table
// is read.
QString &TframeRichEdit::documentName()
{
    static QString name = Str(QStringLiteral("Grid/RichUntitled"));
    return name;
}

TframeRichEdit::TframeRichEdit(QWidget *parent) : QWidget(parent)
{
    editor = new QTextEdit(this);
    auto *bar1 = new QToolBar(this);
    auto *bar2 = new QToolBar(this);
    // Adds an action to the bar, which owns it; the member pointers set from the result must not
    // be deleted separately.
    auto act = [&](QToolBar *bar, const char *caption, const char *hint, bool checkable = false) {
        QAction *a = bar->addAction(g(caption));
        a->setToolTip(g(hint));
        a->setCheckable(checkable);
        return a;
    };
    actOpen = act(bar1, "RichOpen", "RichOpenHint");
    actSave = act(bar1, "RichSave", "RichSaveHint");
    actPrint = act(bar1, "RichPrint", "RichPrintHint");
    bar1->addSeparator();
    actCut = act(bar1, "RichCut", "RichCutHint");
    actCopy = act(bar1, "RichCopy", "RichCopyHint");
    actPaste = act(bar1, "RichPaste", "RichPasteHint");
    actUndo = act(bar1, "RichUndo", "RichUndoHint");
    cmbFont = new QFontComboBox(bar2);
    cmbFont->setToolTip(g("RichFontHint"));
    cmbSize = new QComboBox(bar2);
    // Editable, so sizes missing from the list can be typed in; the slot below therefore parses
    // the text instead of using an index.
    cmbSize->setEditable(true);
    cmbSize->setToolTip(g("RichSizeHint"));
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36})
        cmbSize->addItem(QString::number(s));
    cmbColor = new QComboBox(bar2);
    cmbColor->setToolTip(g("RichColorHint"));
    // Each item carries its QColor as user data. The colour slot reads it back from there, and
    // updateTools finds the matching entry by it, so a new colour needs only another value in this
    // list.
    for (const QColor &c : {QColor(Qt::black), QColor(Qt::red), QColor(Qt::blue), QColor(Qt::darkGreen), QColor(Qt::darkYellow),
                            QColor(Qt::magenta), QColor(Qt::gray)}) {
        QPixmap swatch(14, 14);
        swatch.fill(c);
        cmbColor->addItem(QIcon(swatch), QString(), c);
    }
    bar2->addWidget(cmbFont);
    bar2->addWidget(cmbSize);
    bar2->addWidget(cmbColor);
    actBold = act(bar2, "RichBold", "RichBoldHint", true);
    actItalic = act(bar2, "RichItalic", "RichItalicHint", true);
    actUnderline = act(bar2, "RichUnderline", "RichUnderlineHint", true);
    actStrike = act(bar2, "RichStrike", "RichStrikeHint", true);
    bar2->addSeparator();
    actLeft = act(bar2, "RichLeft", "RichLeftHint", true);
    actCenter = act(bar2, "RichCenter", "RichCenterHint", true);
    actRight = act(bar2, "RichRight", "RichRightHint", true);
    actBullets = act(bar2, "RichBullets", "RichBulletsHint", true);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(bar1);
    lay->addWidget(bar2);
    lay->addWidget(editor, 1);

    // Makes a slot from a small setter. The slot starts with an empty format and sets one property
    // on it, so the merge changes, say, the weight and leaves font, size and colour of the text as
    // they were.
    auto charFormat = [this](auto apply) {
        return [this, apply](bool on) {
            if (m_guard)
                return;
            QTextCharFormat f;
            apply(f, on);
            mergeFormat(f);
        };
    };
    // The toggled signal also fires when updateTools calls setChecked, unlike triggered, so these
    // four slots depend on m_guard to tell a user's click from a refresh.
    connect(actBold, &QAction::toggled, this, charFormat([](QTextCharFormat &f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); }));
    connect(actItalic, &QAction::toggled, this, charFormat([](QTextCharFormat &f, bool on) { f.setFontItalic(on); }));
    connect(actUnderline, &QAction::toggled, this, charFormat([](QTextCharFormat &f, bool on) { f.setFontUnderline(on); }));
    connect(actStrike, &QAction::toggled, this, charFormat([](QTextCharFormat &f, bool on) { f.setFontStrikeOut(on); }));
    // The three alignment buttons are checkable but not in an action group, so a click alone would
    // leave two of them checked, or none. Calling updateTools afterwards resets all three from the
    // paragraph: with a left-aligned paragraph, a click on centre ends with actCenter checked and
    // actLeft cleared.
    auto align = [this](Qt::Alignment a) {
        return [this, a] {
            if (!m_guard)
                editor->setAlignment(a);
            updateTools();
        };
    };
    // AlignAbsolute keeps left and right as physical sides; without it Qt mirrors them in
    // right-to-left paragraphs.
    connect(actLeft, &QAction::triggered, this, align(Qt::AlignLeft | Qt::AlignAbsolute));
    connect(actCenter, &QAction::triggered, this, align(Qt::AlignHCenter));
    connect(actRight, &QAction::triggered, this, align(Qt::AlignRight | Qt::AlignAbsolute));
    connect(actBullets, &QAction::triggered, this, [this](bool on) {
        if (m_guard)
            return;
        QTextCursor c = editor->textCursor();
        if (on) {
            c.createList(QTextListFormat::ListDisc);
        } else if (QTextList *l = c.currentList()) {
            QTextBlockFormat bf = c.blockFormat();
            l->remove(c.block());
            bf.setIndent(0);
            c.setBlockFormat(bf);
        }
    });
    // Only the family is taken from the chosen font, so picking a font does not reset size or
    // weight.
    connect(cmbFont, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        if (m_guard)
            return;
        QTextCharFormat fmt;
        fmt.setFontFamilies({f.family()});
        mergeFormat(fmt);
    });
    // Text that is no number parses as 0, just like an empty box, and then the merged format has
    // no property set and changes nothing.
    connect(cmbSize, &QComboBox::currentTextChanged, this, [this](const QString &s) {
        if (m_guard)
            return;
        QTextCharFormat fmt;
        const double size = s.toDouble();
        if (size > 0)
            fmt.setFontPointSize(size); // an empty box leaves the size to the document
        mergeFormat(fmt);
    });
    connect(cmbColor, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_guard || i < 0)
            return;
        QTextCharFormat fmt;
        fmt.setForeground(cmbColor->itemData(i).value<QColor>());
        mergeFormat(fmt);
    });
    connect(actCut, &QAction::triggered, editor, &QTextEdit::cut);
    connect(actCopy, &QAction::triggered, editor, &QTextEdit::copy);
    connect(actPaste, &QAction::triggered, editor, &QTextEdit::paste);
    connect(actUndo, &QAction::triggered, editor, &QTextEdit::undo);
    connect(actOpen, &QAction::triggered, this, [this] {
        // The dialog title is the action's caption without its mnemonic mark, so "&Open" would
        // show as "Open".
        QFileDialog dlg(this, actOpen->text().remove(QLatin1Char('&')), QString(), g("RichFilter"));
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            openFile(dlg.selectedFiles().front(), false);
    });
    connect(actSave, &QAction::triggered, this, &TframeRichEdit::save);
    connect(actPrint, &QAction::triggered, this, &TframeRichEdit::print);
    // Moving the cursor must only read the format. The guard stops the signals that updateTools
    // sets off from writing the format at the new position back into the text. The flag starts on,
    // so the first cursor move is also what releases the formatting slots.
    connect(editor, &QTextEdit::cursorPositionChanged, this, [this] {
        m_guard = true;
        updateTools();
        m_guard = false;
    });
    connect(editor, &QTextEdit::copyAvailable, this, &TframeRichEdit::updateEnabled);
    connect(editor, &QTextEdit::undoAvailable, this, &TframeRichEdit::updateEnabled);
    // This is tied to the document object the editor has now. setPlainText and setHtml refill that
    // object, so the connection survives openFile; giving the editor another document would need a
    // new connection.
    connect(editor->document(), &QTextDocument::modificationChanged, this, &TframeRichEdit::updateEnabled);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TframeRichEdit::updateEnabled);
    updateEnabled();
}

// Applies the format to the selection or, without one, to the word around the cursor. The word is
// selected on a copy of the cursor, so the user sees no selection appear. The second merge, on the
// editor itself, makes the text typed next take the format too, which matters where there is no
// word to change.
void TframeRichEdit::mergeFormat(const QTextCharFormat &format)
{
    QTextCursor c = editor->textCursor();
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(format);
    editor->mergeCurrentCharFormat(format);
}

// Reads the format at the cursor into the bars. Setting the controls emits their change signals,
// which is why the cursor slot raises m_guard around this call.
void TframeRichEdit::updateTools()
{
    const QTextCharFormat f = editor->currentCharFormat();
    // Any weight from Bold upwards counts, so Black checks the button and DemiBold does not.
    actBold->setChecked(f.fontWeight() >= QFont::Bold);
    actItalic->setChecked(f.fontItalic());
    actUnderline->setChecked(f.fontUnderline());
    actStrike->setChecked(f.fontStrikeOut());
    const Qt::Alignment a = editor->alignment();
    actLeft->setChecked(a & Qt::AlignLeft);
    actCenter->setChecked(a & Qt::AlignHCenter);
    actRight->setChecked(a & Qt::AlignRight);
    actBullets->setChecked(editor->textCursor().currentList() != nullptr);
    cmbFont->setCurrentFont(f.font());
    // A format without a point size of its own reports 0, and the box is then shown empty instead
    // of with a misleading number.
    cmbSize->setEditText(f.fontPointSize() > 0 ? QString::number(f.fontPointSize()) : QString());
    // Text without a foreground of its own yields the default brush colour, black, and so selects
    // the first entry. A colour outside the list gives -1 and leaves the box as it is.
    const int colour = cmbColor->findData(f.foreground().color());
    if (colour >= 0)
        cmbColor->setCurrentIndex(colour);
}

// Works out every state afresh from the editor and the clipboard and ignores the arguments of the
// signals connected to it, so it can be called at any time and in any order.
void TframeRichEdit::updateEnabled()
{
    const bool selected = editor->textCursor().hasSelection();
    actCut->setEnabled(selected);
    actCopy->setEnabled(selected);
    // The clipboard can return a null pointer, so it is tested before its formats are asked for.
    const QMimeData *md = QApplication::clipboard()->mimeData();
    actPaste->setEnabled(md && (md->hasText() || md->hasHtml()));
    actUndo->setEnabled(editor->document()->isUndoAvailable());
    actSave->setEnabled(editor->document()->isModified());
}

// Reads the whole file as UTF-8 and picks the format by extension alone: "Notes.TXT" is loaded as
// plain text, any other name as HTML. If the file can't be opened, the text, the name and the
// read-only state stay as they were.
bool TframeRichEdit::openFile(const QString &file, bool readOnly)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(f.readAll());
    if (file.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        editor->setPlainText(text);
    else
        editor->setHtml(text);
    documentName() = file;
    editor->setReadOnly(readOnly);
    // Loaded text counts as unmodified, which keeps actSave disabled until the user changes
    // something.
    editor->document()->setModified(false);
    return true;
}

// QSaveFile writes to a temporary file and replaces the target only in commit, so a failed save
// leaves the former file intact. The document name and the modified flag change only after that
// succeeded, so a failed save can be repeated.
bool TframeRichEdit::saveFile(const QString &file)
{
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QString text = file.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ? editor->toPlainText() : editor->toHtml();
    f.write(text.toUtf8());
    if (!f.commit())
        return false;
    documentName() = file;
    editor->document()->setModified(false);
    return true;
}

// Writes straight to the known name; an empty name or the untitled one leads to the file dialog.
// Returns false when the user cancels, refuses to overwrite, or the write fails.
bool TframeRichEdit::save()
{
    const QString name = documentName();
    if (!name.isEmpty() && name != Str(QStringLiteral("Grid/RichUntitled")))
        return saveFile(name);
    QFileDialog dlg(this, actSave->text().remove(QLatin1Char('&')), QString(), g("RichFilter"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // Adds the ending when none is typed, so "remark" becomes "remark.html" and is written as HTML
    // by saveFile.
    dlg.setDefaultSuffix(QStringLiteral("html"));
    // The dialog's own overwrite question is switched off because AskYesNo below asks it;
    // otherwise the user would be asked twice.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    const QString file = dlg.selectedFiles().front();
    if (QFileInfo::exists(file) && !AskYesNo(this, g("RichOverwrite").arg(file)))
        return false;
    return saveFile(file);
}

// Shows a preview that renders on request. The handler can run several times, for instance after a
// change of page setup, so each run builds its own clone with the heading; inserting into the
// editor's document would change the user's text and pile up headings.
void TframeRichEdit::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) {
        // The document name heads the printout.
        std::unique_ptr<QTextDocument> doc(editor->document()->clone());
        // Opens an empty block at the top of the clone and returns to it, so the name gets a
        // centred paragraph of its own above the text. Only the file name is printed, without its
        // folder.
        QTextCursor c(doc.get());
        c.movePosition(QTextCursor::Start);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        c.insertBlock(centred);
        c.movePosition(QTextCursor::Start);
        c.setBlockFormat(centred);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.insertText(QFileInfo(documentName()).fileName(), bold);
        doc->print(p);
    });
    preview.exec();
}

} // namespace tyke
