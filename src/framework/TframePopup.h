// The drop-down panel of pick lists: a list control above "选择" and "关闭".
#pragma once
#include <QWidget>

class QPushButton;

namespace tyke {

class TframePopup : public QWidget {
    Q_OBJECT
public:
    explicit TframePopup(QWidget *parent = nullptr);

    // The list control fills the client area.
    void setList(QWidget *list);
    // Follows the width of the drop-down editor it belongs to.
    void followWidth(const QWidget *editor);
    bool chosen() const { return m_chosen; }

    QPushButton *btnChoose = nullptr;
    QPushButton *btnClose = nullptr;

signals:
    void closeRequested(bool chosen);

private:
    QWidget *m_list = nullptr;
    bool m_chosen = false;
};

} // namespace tyke
