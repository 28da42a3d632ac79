// The footer under an analysis grid: each summary under the column it sums,
// moved right where the one before it needs the room.
#pragma once
#include <QList>
#include <QPair>
#include <QWidget>

class QHeaderView;
class QLabel;

namespace tyke {

class AnalysisFooterBar : public QWidget {
    Q_OBJECT
public:
    AnalysisFooterBar(QHeaderView &header, QWidget *parent = nullptr);

    // (model column, text) pairs; an empty list hides the bar.
    void setTexts(const QList<QPair<int, QString>> &texts);
    QStringList texts() const;
    void place();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QHeaderView &m_header;
    QList<QPair<int, QLabel *>> m_labels;
};

} // namespace tyke
