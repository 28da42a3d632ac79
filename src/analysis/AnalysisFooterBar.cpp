/*
 * Keeps a row of bold labels lined up with the columns of a grid header. setTexts replaces the
 * labels, and place() positions them again whenever the header's sections are resized or moved,
 * its geometry changes or the bar itself is resized. The header is held by reference and must
 * outlive the bar's use of it.
 */
#include "analysis/AnalysisFooterBar.h"

#include <QHeaderView>
#include <QLabel>

namespace tyke {

AnalysisFooterBar::AnalysisFooterBar(QHeaderView &header, QWidget *parent) : QWidget(parent), m_header(header)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Midlight);
    setFixedHeight(fontMetrics().height() + 10);
    connect(&m_header, &QHeaderView::sectionResized, this, &AnalysisFooterBar::place);
    connect(&m_header, &QHeaderView::sectionMoved, this, &AnalysisFooterBar::place);
    connect(&m_header, &QHeaderView::geometriesChanged, this, &AnalysisFooterBar::place);
    hide();
}

void AnalysisFooterBar::setTexts(const QList<QPair<int, QString>> &texts)
{
    for (auto &l : m_labels)
        delete l.second;
    m_labels.clear();
    for (const auto &[column, text] : texts) {
        auto *label = new QLabel(text, this);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        label->show();
        m_labels.push_back({column, label});
    }
    setVisible(!m_labels.isEmpty());
    place();
}

QStringList AnalysisFooterBar::texts() const
{
    QStringList out;
    for (const auto &l : m_labels)
        out << l.second->text();
    return out;
}

void AnalysisFooterBar::place()
{
    // In the order of the columns on screen, each at its column or after the one before.
    QList<QPair<int, QLabel *>> byPosition = m_labels;
    // A copy is sorted, so texts() keeps the order given to setTexts().
    std::sort(byPosition.begin(), byPosition.end(), [this](const auto &a, const auto &b) {
        return m_header.visualIndex(a.first) < m_header.visualIndex(b.first);
    });
    // Header and bar need not contain one another, so both are mapped to the window to find the
    // shift between their left edges.
    const int offset = m_header.parentWidget() ? m_header.mapTo(this->window(), QPoint(0, 0)).x() - mapTo(this->window(), QPoint(0, 0)).x() : 0;
    int right = 0;
    for (const auto &[column, label] : byPosition) {
        const int width = label->sizeHint().width();
        // A hidden column has no position of its own; its label follows the one before.
        int x = offset + (m_header.isSectionHidden(column) ? right : m_header.sectionViewportPosition(column));
        x = std::max(x, right);
        label->setGeometry(x + 4, 0, width, height());
        // With offset 0, a label 80 wide at column position 0 ends at 0 + 4 + 80 + 12 = 96, so a
        // column at 60 gets its text at 100.
        right = x + 4 + width + 12;
    }
}

void AnalysisFooterBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

} // namespace tyke
