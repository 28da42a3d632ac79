// An SLE4442 memory card as a PC/SC reader shows it: 256 bytes of main memory,
// a three-try error counter and a three-byte security code guarding writes.
#pragma once
#include <QByteArray>
#include <mutex>

namespace tyke::test {

class Sle4442Card {
public:
    explicit Sle4442Card(QByteArray code = QByteArray::fromHex("FFFFFF"));

    // The ATR an ACS-style reader gives for a synchronous 4442 card.
    static QByteArray atr();
    // Power off, on or reset: the code must be presented again.
    void reset();
    // Answers one command APDU.
    QByteArray answer(const QByteArray &apdu);

    QByteArray memory(int address, int length) const;
    void setMemory(int address, const QByteArray &bytes);
    int triesLeft() const;
    void setTriesLeft(int tries);
    bool locked() const { return triesLeft() == 0; }
    int codePresentations() const;

private:
    mutable std::mutex m_mutex;
    QByteArray m_memory;
    QByteArray m_code;
    quint8 m_errorCounter = 0x07;
    bool m_unlocked = false;
    bool m_selected = false;
    int m_presentations = 0;
};

} // namespace tyke::test
