/*
 * Keeps one line edit per model column under the header and turns what is typed into the model's
 * column filters. Typing starts a single-shot timer; its timeout or the Return key runs applyNow,
 * which hands over the texts that differ from the model's. The editors are keyed by column index,
 * so rebuild has to run after the model's columns change. Header signals and resizing lead to
 * place, which does the positioning.
 */
#include "framework/GridFilterRow.h"

#include "framework/GridListModel.h"
#include "resources/StringTable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace tyke {

namespace {
QString f(const char *key) { return Str(QStringLiteral("GridFilter/") + QLatin1String(key)); }
} // namespace

GridFilterRow::GridFilterRow(GridListModel &model, QHeaderView &header, QWidget *parent)
    : QWidget(parent), m_model(model), m_header(header)
{
    m_strip = new QWidget(this);
    m_clear = new QToolButton(this);
    m_clear->setText(f("ClearFilters"));
    m_clear->setToolTip(f("ClearFiltersHint"));
    m_clear->setAutoRaise(true);
    m_clear->setEnabled(false);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 1, 0, 1);
    lay->setSpacing(2);
    lay->addWidget(m_strip, 1);
    lay->addWidget(m_clear);
    // A pause in typing filters the list; every key would run a statement.
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(400);
    connect(m_pause, &QTimer::timeout, this, &GridFilterRow::applyNow);
    connect(m_clear, &QToolButton::clicked, this, &GridFilterRow::clearAll);
    connect(&m_header, &QHeaderView::sectionResized, this, &GridFilterRow::place);
    connect(&m_header, &QHeaderView::sectionMoved, this, &GridFilterRow::place);
    connect(&m_header, &QHeaderView::geometriesChanged, this, &GridFilterRow::place);
    // The height of a line edit in the current style, plus the layout's margins of one pixel above
    // and below.
    setFixedHeight(QLineEdit().sizeHint().height() + 2);
}

void GridFilterRow::rebuild()
{
    // Text still waiting out the pause is dropped here, as the new editors take theirs from the
    // model.
    m_pause->stop();
    qDeleteAll(m_editors);
    m_editors.clear();
    for (int c = 0; c < m_model.columnCount(); ++c) {
        auto *e = new QLineEdit(m_strip);
        e->setPlaceholderText(f("FilterPlaceholder"));
        e->setToolTip(Str(QStringLiteral("Grid/GridFilterHint")));
        e->setClearButtonEnabled(true);
        // Set before the connections below, so that filling in the text does not start the pause.
        e->setText(m_model.columnFilter(c));
        // textEdited comes from the user's edits and not from setText. Each start() begins the
        // interval again, so the 400 ms count from the last key.
        connect(e, &QLineEdit::textEdited, m_pause, qOverload<>(&QTimer::start));
        connect(e, &QLineEdit::textChanged, this, [this](const QString &t) {
            m_clear->setEnabled(!t.isEmpty() || !m_model.filterCondition().isEmpty());
        });
        connect(e, &QLineEdit::returnPressed, this, &GridFilterRow::applyNow);
        m_editors.insert(c, e);
    }
    m_clear->setEnabled(!m_model.filterCondition().isEmpty());
    place();
}

void GridFilterRow::applyNow()
{
    m_pause->stop();
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        const QString text = it.value()->text().trimmed();
        // Compared after trimming, so blanks typed around an unchanged text cause no reload.
        if (text != m_model.columnFilter(it.key()))
            m_model.setColumnFilter(it.key(), text);
    }
    m_clear->setEnabled(!m_model.filterCondition().isEmpty());
}

void GridFilterRow::clearAll()
{
    m_pause->stop();
    for (QLineEdit *e : std::as_const(m_editors)) {
        // Blocked so that clearing does not run the textChanged handler per editor; the model then
        // drops its filters in one call.
        const QSignalBlocker block(e);
        e->clear();
    }
    if (!m_model.filterCondition().isEmpty())
        m_model.clearColumnFilters();
    m_clear->setEnabled(false);
}

void GridFilterRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void GridFilterRow::place()
{
    // Each editor sits under its header section, following width, order and scrolling.
    const int origin = m_header.mapToGlobal(QPoint(0, 0)).x() - m_strip->mapToGlobal(QPoint(0, 0)).x();
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        QLineEdit *e = it.value();
        const int c = it.key();
        // A hidden column's editor is hidden too, but keeps its text, and applyNow still reads it.
        if (c >= m_header.count() || m_header.isSectionHidden(c)) {
            e->hide();
            continue;
        }
        // origin turns header positions into strip positions: with the strip 4 pixels right of the
        // header it is -4, and a section at 120 puts its editor at 116.
        const int x = origin + m_header.sectionViewportPosition(c);
        e->setGeometry(x, 0, std::max(0, m_header.sectionSize(c) - 1), m_strip->height());
        e->show();
    }
}

} // namespace tyke
