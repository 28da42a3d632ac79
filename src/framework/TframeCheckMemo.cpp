/*
 * Puts a checkable phrase list and a memo side by side and turns a check or uncheck into an edit
 * of the memo's text. LoadPhrases fills the list for a key and remembers it, so that the maintain
 * button can reload the same list after a change. onItemChanged rewrites the memo and passes the
 * text to the writer; typing in the memo does not call the writer by itself.
 */
#include "framework/TframeCheckMemo.h"

#include "framework/DataListEditing.h"
#include "framework/DataListStore.h"
#include "framework/FrameworkContext.h"
#include "resources/StringTable.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString g(const char *key) { return Str(QStringLiteral("Grid/") + QLatin1String(key)); }
}

TframeCheckMemo::TframeCheckMemo(FrameworkContext &context, QWidget *parent) : QWidget(parent), m_ctx(context)
{
    auto *left = new QWidget(this);
    lstPhrases = new QListWidget(left);
    lstPhrases->setToolTip(g("PhraseHint"));
    btnMaintain = new QPushButton(g("PhraseMaintain"), left);
    btnMaintain->setToolTip(g("PhraseMaintainHint"));
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(lstPhrases, 1);
    ll->addWidget(btnMaintain);
    memo = new QPlainTextEdit(this);
    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(memo);
    split->setStretchFactor(1, 1);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(split);
    connect(lstPhrases, &QListWidget::itemChanged, this, &TframeCheckMemo::onItemChanged);
    connect(btnMaintain, &QPushButton::clicked, this, [this] {
        // m_key is read at the click, so the button follows the latest LoadPhrases. The list is
        // reloaded only when the editor returns true.
        if (EditDataList(m_ctx, this, m_key, m_caption))
            LoadPhrases(m_key, m_caption);
    });
}

void TframeCheckMemo::LoadPhrases(const QString &key, const QString &caption)
{
    m_key = key;
    m_caption = caption;
    // Setting flags and check state also emits itemChanged. Without this flag, filling the list
    // would count as unchecking and take equal lines out of the memo.
    m_loading = true;
    lstPhrases->clear();
    if (m_ctx.db) {
        for (const QString &name : DataListStore(*m_ctx.db).dropDownEntries(key, DataListKind::EntriesOnly)) {
            auto *item = new QListWidgetItem(name, lstPhrases);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Boxes start unchecked even when the memo already holds the phrase.
            item->setCheckState(Qt::Unchecked);
        }
    }
    m_loading = false;
}

QString TframeCheckMemo::withLineAdded(const QString &text, const QString &line)
{
    // An empty memo takes the line alone, without a blank line before it.
    if (text.isEmpty())
        return line;
    return text.endsWith(QLatin1Char('\n')) ? text + line : text + QLatin1Char('\n') + line;
}

QString TframeCheckMemo::withLastLineRemoved(const QString &text, const QString &line)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Searching from the end, only a whole equal line counts: "a", "b", "a" without "a" leaves
    // "a", "b". If none is equal, the text stays unchanged.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (lines[i] == line) {
            lines.removeAt(i);
            break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void TframeCheckMemo::onItemChanged(QListWidgetItem *item)
{
    if (m_loading || !item)
        return;
    const QString text = item->checkState() == Qt::Checked ? withLineAdded(memo->toPlainText(), item->text())
                                                            : withLastLineRemoved(memo->toPlainText(), item->text());
    // Replacing the whole text also resets the memo's undo history.
    memo->setPlainText(text);
    if (m_writer)
        m_writer(text);
}

} // namespace tyke
