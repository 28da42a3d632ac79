/*
 * Plays the card's side of the command APDUs. answer() works on the memory, the error counter and
 * two flags, and ends each reply with two status bytes. A select command has to come first, and a
 * right code then opens the memory for writing; reset() drops both states but leaves memory and
 * spent tries as they are. The mutex is there because the reader's thread answers commands while
 * the test looks at or changes the same card.
 */
#include "members/cards/Sle4442Card.h"

#include <bit>

namespace tyke::test {

namespace {

QByteArray sw(quint8 a, quint8 b)
{
    QByteArray r;
    r.append(char(a));
    r.append(char(b));
    return r;
}

} // namespace

Sle4442Card::Sle4442Card(QByteArray code) : m_memory(256, char(0xFF)), m_code(std::move(code))
{
    // The user area starts blank; the first 32 bytes hold the maker's data.
    m_memory.replace(32, 224, QByteArray(224, '\0'));
}

void Sle4442Card::reset()
{
    std::lock_guard lock(m_mutex);
    m_unlocked = false;
    m_selected = false;
}

QByteArray Sle4442Card::atr() { return QByteArray::fromHex("3B04A2131091"); }

QByteArray Sle4442Card::answer(const QByteArray &apdu)
{
    std::lock_guard lock(m_mutex);
    if (apdu.size() < 4 || quint8(apdu.at(0)) != 0xFF)
        return sw(0x6E, 0x00);
    const quint8 ins = quint8(apdu.at(1));
    const int address = quint8(apdu.at(3));
    // A four-byte command has no length byte and counts as zero. For a read this byte is the
    // number of bytes wanted.
    const int lc = apdu.size() > 4 ? quint8(apdu.at(4)) : 0;
    const QByteArray body = apdu.mid(5);
    switch (ins) {
    case 0xA4: // select card type
        if (lc != 1 || body.size() != 1 || quint8(body.at(0)) != 0x06)
            return sw(0x6A, 0x81);
        m_selected = true;
        return sw(0x90, 0x00);
    case 0xB0: { // read main memory
        // Address 224 with length 32 ends at 256 and is allowed; length 33 is refused.
        if (!m_selected || address + lc > m_memory.size())
            return sw(0x6B, 0x00);
        return m_memory.mid(address, lc == 0 ? 256 : lc) + sw(0x90, 0x00);
    }
    case 0xB1: // error counter and three dummy bytes
        if (!m_selected)
            return sw(0x6B, 0x00);
        return QByteArray(1, char(m_errorCounter)) + QByteArray(3, '\0') + sw(0x90, 0x00);
    case 0x20: { // present code: a try is spent first, a right code gives all back
        if (!m_selected || lc != 3 || body.size() != 3)
            return sw(0x6B, 0x00);
        ++m_presentations;
        if (m_errorCounter == 0)
            return sw(0x90, 0x00);
        // Clears the lowest set bit, one try each time: 0x07, 0x06, 0x04, 0.
        m_errorCounter = quint8(m_errorCounter & (m_errorCounter - 1));
        if (body == m_code) {
            m_errorCounter = 0x07;
            m_unlocked = true;
        }
        // The second status byte is the counter: 0x07 after a right code, 0x06 after the first
        // wrong one.
        return sw(0x90, m_errorCounter);
    }
    case 0xD6: // update main memory: a card without the code ignores the write, as a real one does
        if (!m_selected || body.size() != lc || address + lc > m_memory.size())
            return sw(0x6B, 0x00);
        if (m_unlocked && address >= 32)
            m_memory.replace(address, lc, body);
        // An ignored write gets the same status as a done one, so the caller learns of it only by
        // reading back.
        return sw(0x90, 0x00);
    default:
        return sw(0x6D, 0x00);
    }
}

QByteArray Sle4442Card::memory(int address, int length) const
{
    std::lock_guard lock(m_mutex);
    return m_memory.mid(address, length);
}

void Sle4442Card::setMemory(int address, const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    m_memory.replace(address, bytes.size(), bytes);
}

int Sle4442Card::triesLeft() const
{
    std::lock_guard lock(m_mutex);
    return std::popcount(unsigned(m_errorCounter));
}

void Sle4442Card::setTriesLeft(int tries)
{
    std::lock_guard lock(m_mutex);
    // Sets one low bit for each try: 2 gives 0x03.
    m_errorCounter = quint8((1u << tries) - 1);
}

int Sle4442Card::codePresentations() const
{
    std::lock_guard lock(m_mutex);
    return m_presentations;
}

} // namespace tyke::test
