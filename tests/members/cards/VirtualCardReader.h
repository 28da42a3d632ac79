// A private pcscd with one virtual reader (vpcd), and a card that can be put
// into it: the card side speaks vpcd's socket protocol (a two-byte length, then
// a control byte or an APDU) and answers with an Sle4442Card.
#pragma once
#include "members/cards/Sle4442Card.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <thread>

namespace tyke::test {

class VirtualCardReader {
public:
    // The reader, or nothing with the reason in whyNot (not root, another pcscd running).
    // A daemon that should start and does not is a failure, given in failure.
    static std::unique_ptr<VirtualCardReader> start(QString *whyNot, QString *failure);
    ~VirtualCardReader();

    // Puts the card in (it stays owned by the caller) and waits until pcscd sees it.
    bool insert(Sle4442Card *card);
    // Takes the card out and waits until pcscd sees the reader empty.
    bool remove();
    QString readerName() const { return m_readerName; }

private:
    VirtualCardReader() = default;
    bool waitForCard(bool present);
    void serve(int socket, Sle4442Card *card);

    int m_turn = -1; // the lock file held while this daemon exists: one test's pcscd at a time
    QTemporaryDir m_configDir;
    std::unique_ptr<QProcess> m_daemon;
    quint16 m_port = 0;
    QString m_readerName;
    int m_socket = -1;
    std::thread m_thread;
};

} // namespace tyke::test
