// The clock behind NOW(), DATE() and ServerTime; tests pin it to a fixed moment.
#pragma once
#include <QDateTime>
#include <optional>

namespace tyke {

class Clock {
public:
    // Local wall-clock time, whole seconds (Jet keeps no fractions).
    QDateTime now() const
    {
        if (m_fixed)
            return *m_fixed;
        QDateTime t = QDateTime::currentDateTime();
        t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
        return t;
    }
    void setFixed(const QDateTime &t) { m_fixed = t; }
    void release() { m_fixed.reset(); }
    bool isFixed() const { return m_fixed.has_value(); }

private:
    std::optional<QDateTime> m_fixed;
};

} // namespace tyke
