// A group of editor fields whose caption folds it away ("◆ " open, "▲ " folded).
#pragma once
#include <QFrame>

class QFormLayout;
class QPushButton;

namespace tyke {

class CollapsibleGroup : public QFrame {
    Q_OBJECT
public:
    CollapsibleGroup(const QString &caption, QWidget *parent = nullptr);

    QString caption() const;
    QFormLayout *form() const { return m_form; }
    QWidget *content() const { return m_content; }
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    void toggle() { setCollapsed(!m_collapsed); }
    QPushButton *header() const { return m_header; }

private:
    QPushButton *m_header = nullptr;
    QWidget *m_content = nullptr;
    QFormLayout *m_form = nullptr;
    bool m_collapsed = false;
};

} // namespace tyke
