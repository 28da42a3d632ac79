// The formatted remark editor: text styles, alignment, bullets, clipboard,
// font, size and colour, open, save and print of the document.
#pragma once
#include <QWidget>

class QAction;
class QComboBox;
class QFontComboBox;
class QTextEdit;
class QToolBar;
class QTextCharFormat;

namespace tyke {

class TframeRichEdit : public QWidget {
    Q_OBJECT
public:
    explicit TframeRichEdit(QWidget *parent = nullptr);

    QTextEdit *editor = nullptr;
    QAction *actBold = nullptr, *actItalic = nullptr, *actUnderline = nullptr, *actStrike = nullptr;
    QAction *actLeft = nullptr, *actRight = nullptr, *actCenter = nullptr, *actBullets = nullptr;
    QAction *actCut = nullptr, *actCopy = nullptr, *actPaste = nullptr, *actUndo = nullptr;
    QAction *actOpen = nullptr, *actSave = nullptr, *actPrint = nullptr;
    QFontComboBox *cmbFont = nullptr;
    QComboBox *cmbSize = nullptr;
    QComboBox *cmbColor = nullptr;

    // The program's one document name ("文档" until a file was opened or saved).
    static QString &documentName();
    bool openFile(const QString &file, bool readOnly);
    bool saveFile(const QString &file);
    // Saves to the document name, or asks for one.
    bool save();
    void print();

private:
    void mergeFormat(const QTextCharFormat &format);
    void updateTools();
    void updateEnabled();

    bool m_guard = true; // on until the first selection change
};

} // namespace tyke
