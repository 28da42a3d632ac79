// A drop-down that asks before opening: the region lists need their parent chosen first.
#pragma once
#include <QComboBox>
#include <functional>

namespace tyke {

class GuardedComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Returns false to keep the list closed (the guard has said why).
    void setOpenGuard(std::function<bool()> guard) { m_guard = std::move(guard); }
    void showPopup() override
    {
        if (!m_guard || m_guard())
            QComboBox::showPopup();
    }

private:
    std::function<bool()> m_guard;
};

} // namespace tyke
