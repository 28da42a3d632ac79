// One program per workstation: the first start listens on a local socket named
// after the main window ("kelvo Tykeshot"); a later start asks it to come forward.
#pragma once
#include <QObject>
#include <QString>

class QLocalServer;

namespace tyke {

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit TSingleInstance(QString name = QStringLiteral("kelvo Tykeshot"), QObject *parent = nullptr);
    ~TSingleInstance() override;

    // True when another instance answered and was asked to come forward (then end).
    bool activateRunning(int timeoutMs = 1000);
    // Becomes the running instance; false when the name cannot be taken.
    bool listen();
    const QString &name() const { return m_name; }

    // The message a later start sends (0x1400 of the window message it replaces).
    static constexpr quint16 kActivateMessage = 0x1400;

signals:
    void activateRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace tyke
