// What a read running off the window's thread may ask while it works: whether it
// is still wanted, and where to report how far it has come.
#pragma once
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>

namespace tyke {

class ReadControl {
public:
    using ProgressFn = std::function<void(qint64 done, qint64 total)>;

    ReadControl(quint64 generation, std::shared_ptr<const std::atomic<quint64>> current, ProgressFn progress = {})
        : m_generation(generation), m_current(std::move(current)), m_progress(std::move(progress))
    {
    }

    // True once a newer request superseded this one, or it was cancelled:
    // the work should stop and return whatever it has (nobody will see it).
    bool cancelled() const { return m_current && m_current->load(std::memory_order_relaxed) != m_generation; }
    // Reported to the window a few times a second at most; total 0 when unknown.
    void progress(qint64 done, qint64 total) const
    {
        if (m_progress && !cancelled())
            m_progress(done, total);
    }
    quint64 generation() const { return m_generation; }

private:
    quint64 m_generation;
    std::shared_ptr<const std::atomic<quint64>> m_current;
    ProgressFn m_progress;
};

} // namespace tyke
