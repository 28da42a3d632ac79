// The splash window of the sign-in: a picture and one hint line, running the
// loading steps from a one-shot timer so the hint is painted before each step.
#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QLabel;

namespace tyke {

class TfrmSplash : public QDialog {
    Q_OBJECT
public:
    // A step may replace the hint through the function it is given.
    using Hint = std::function<void(const QString &text)>;
    enum class StepResult {
        Ok,
        Failed,   // the internal-error text, then the window waits and closes
        Explained // failed, and the hint already says why (a person who may see nothing): close at once
    };
    struct Step {
        QString hint;
        std::function<StepResult(const Hint &setHint)> run;
    };

    explicit TfrmSplash(std::vector<Step> steps, QWidget *parent = nullptr);

    QString hintText() const;
    // The wait before closing after an internal error (3000 ms; tests shorten it).
    void setFailureDelay(int ms) { m_failureDelay = ms; }
    // Steps run once the window shows; false when a step failed.
    bool succeeded() const { return m_succeeded; }
    void setHint(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void runSteps();

    std::vector<Step> m_steps;
    QLabel *m_hint = nullptr;
    QString m_hintText;
    int m_failureDelay = 3000;
    bool m_started = false;
    bool m_succeeded = false;
};

} // namespace tyke
