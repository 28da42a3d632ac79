/*
 * Builds a foldable frame: a flat header button over a content widget that holds a plain form and,
 * below it, a grid that changes between one and two columns. addField records each label and field
 * pair, and relayout() places the recorded pairs anew. An event filter on the content and on the
 * fields queues that relayout when the width crosses the limit or a field is shown or hidden.
 */
#include "framework/CollapsibleGroup.h"

#include "resources/StringTable.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tyke {

CollapsibleGroup::CollapsibleGroup(const QString &caption, QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    m_header = new QPushButton(this);
    m_header->setFlat(true);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = m_header->font();
    f.setBold(true);
    m_header->setFont(f);
    m_header->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 3px 6px; border: none; }"));
    m_header->setText(Str(QStringLiteral("Grid/MarkExpanded")) + caption);
    m_content = new QWidget(this);
    auto *inner = new QVBoxLayout(m_content);
    inner->setContentsMargins(12, 4, 12, 8);
    inner->setSpacing(6);
    m_form = new QFormLayout;
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(6);
    inner->addLayout(m_form);
    inner->addLayout(m_grid);
    m_content->installEventFilter(this);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(0);
    lay->addWidget(m_header);
    lay->addWidget(m_content);
    connect(m_header, &QPushButton::clicked, this, &CollapsibleGroup::toggle);
}

// Includes the two-character mark in front of the caption, which changes as the group folds.
QString CollapsibleGroup::caption() const
{
    return m_header->text();
}

void CollapsibleGroup::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    m_content->setVisible(!collapsed);
    // The first two characters are the mark.
    const QString mark = Str(collapsed ? QStringLiteral("Grid/MarkCollapsed") : QStringLiteral("Grid/MarkExpanded"));
    m_header->setText(mark + m_header->text().mid(2));
}

void CollapsibleGroup::addField(QLabel *label, QWidget *field, bool wide)
{
    label->setParent(m_content);
    field->setParent(m_content);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A buddy the caller has already set is kept, so the label's shortcut can lead somewhere other
    // than the field itself.
    if (!label->buddy())
        label->setBuddy(field);
    // The order of this list is the order in which relayout() fills the grid.
    m_rows.push_back({label, field, wide});
    // Shown or hidden later (options, modes): the grid closes or opens the gap.
    field->installEventFilter(this);
    relayout();
}

bool CollapsibleGroup::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (watched == m_content && t == QEvent::Resize) {
        // A width of 860 gives two columns, 859 gives one; resizes that keep the count cause no
        // rebuild.
        const int wanted = m_content->width() >= twoColumnWidth() ? 2 : 1;
        if (wanted != m_columns && !m_relayoutQueued) {
            // Not while the layout is handing out sizes.
            m_relayoutQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_relayoutQueued = false;
                relayout();
            });
        }
    } else if (watched != m_content && (t == QEvent::ShowToParent || t == QEvent::HideToParent)) {
        // These events come from a field's own show or hide calls, not from folding the group
        // around it. The flag merges several of them into one relayout: hiding five fields in a
        // row rebuilds the grid once.
        if (!m_relayoutQueued) {
            m_relayoutQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_relayoutQueued = false;
                relayout();
            });
        }
    }
    return QFrame::eventFilter(watched, event);
}

void CollapsibleGroup::relayout()
{
    // Measured again here, as the width may have changed since the relayout was queued.
    m_columns = m_content->width() >= twoColumnWidth() ? 2 : 1;
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0); // the layout items only; the widgets stay
    // Stretches outlive the removed items; without this reset, column 4 would keep its share of
    // the width after a change to one column.
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnStretch(c, 0);
    // Columns: label, field, (gap, label, field).
    const int span = m_columns == 2 ? 5 : 2;
    int row = 0, col = 0;
    for (const Row &r : m_rows) {
        // isHidden() looks at the field's own state, so fields in a folded group still count as
        // shown; isVisible() would drop them all.
        const bool shown = !r.field->isHidden();
        r.label->setVisible(shown);
        if (!shown)
            continue;
        if (r.wide || m_columns == 1) {
            // A half-filled line is closed first. In two columns, A, then wide B, then C land on
            // rows 0, 1 and 2, and the place to the right of A stays empty.
            if (col != 0) {
                ++row;
                col = 0;
            }
            m_grid->addWidget(r.label, row, 0, r.wide ? Qt::AlignRight | Qt::AlignTop : Qt::Alignment());
            // With two columns the field covers columns 1 to 4, otherwise column 1 alone.
            m_grid->addWidget(r.field, row, 1, 1, span - 1);
            ++row;
            continue;
        }
        m_grid->addWidget(r.label, row, col == 0 ? 0 : 3);
        m_grid->addWidget(r.field, row, col == 0 ? 1 : 4);
        if (col == 0) {
            col = 1;
        } else {
            col = 0;
            ++row;
        }
    }
    m_grid->setColumnStretch(1, 1);
    if (m_columns == 2) {
        // Column 2 holds no widget of its own and only separates the two pairs; its minimum width
        // also outlives the items, hence the reset to 0 below.
        m_grid->setColumnMinimumWidth(2, 24);
        m_grid->setColumnStretch(4, 1);
    } else {
        m_grid->setColumnMinimumWidth(2, 0);
    }
    // The form takes its new height now, not at the next pass of the event loop.
    for (QWidget *w = m_content; w; w = w->parentWidget())
        if (QLayout *l = w->layout())
            l->activate();
}

} // namespace tyke
