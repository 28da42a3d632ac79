#include "framework/CollapsibleGroup.h"

#include "resources/StringTable.h"

#include <QFormLayout>
#include <QPushButton>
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
    m_form = new QFormLayout(m_content);
    m_form->setContentsMargins(12, 4, 12, 8);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(0);
    lay->addWidget(m_header);
    lay->addWidget(m_content);
    connect(m_header, &QPushButton::clicked, this, &CollapsibleGroup::toggle);
}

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

} // namespace tyke
