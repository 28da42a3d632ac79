// A group of editor fields whose caption folds it away ("◆ " open, "▲ " folded).
#pragma once
#include <QFrame>
#include <QList>

class QFormLayout;
class QGridLayout;
class QLabel;
class QPushButton;

namespace tyke {

class CollapsibleGroup : public QFrame {
    Q_OBJECT
public:
    CollapsibleGroup(const QString &caption, QWidget *parent = nullptr);

    QString caption() const;
    // One column of label and field rows (fields added here never flow).
    QFormLayout *form() const { return m_form; }
    QWidget *content() const { return m_content; }
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    void toggle() { setCollapsed(!m_collapsed); }
    QPushButton *header() const { return m_header; }

    // A captioned field of the flowing grid below form(): one label and field pair a
    // line on a narrow form, two side by side (in the order added, left then right)
    // once the group is at least twoColumnWidth() wide, so a front-desk screen shows
    // the whole group without scrolling. wide: the field takes a line of its own
    // (memos, photos). A hidden field takes no place, and its label hides with it.
    void addField(QLabel *label, QWidget *field, bool wide = false);
    int columns() const { return m_columns; }
    static int twoColumnWidth() { return 860; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row {
        QLabel *label;
        QWidget *field;
        bool wide;
    };
    void relayout();

    QPushButton *m_header = nullptr;
    QWidget *m_content = nullptr;
    QFormLayout *m_form = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<Row> m_rows;
    int m_columns = 1;
    bool m_collapsed = false;
    bool m_relayoutQueued = false;
};

} // namespace tyke
