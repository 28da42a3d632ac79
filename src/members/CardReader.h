// VIP numbers on SLE4442 memory cards, through a PC/SC reader (pcscd).
// Port n (1-4) is the n-th reader pcscd lists, port 100 (USB) and -1 the first one.
// Nothing here raises: every failure is false or an empty number, and the card and
// the reader are always released again.
#pragma once
#include <QByteArray>
#include <QString>
#include <memory>

namespace tyke {

enum class CardWriteOutcome {
    Written,
    NoReader,
    NoCard,
    NotAMemoryCard,  // the reader does not take the card as a 4442 card
    BadNumber,       // longer than the card's 32 bytes
    BadCode,         // not six hexadecimal digits
    TooFewTries,     // fewer than two code tries left: presenting a code could lock the card
    CodeRefused,     // the security code is wrong (one try used)
    WriteFailed,     // the reader refused the update, or the card did not read back what was written
};

class CardReader {
public:
    CardReader();
    ~CardReader();
    CardReader(const CardReader &) = delete;
    CardReader &operator=(const CardReader &) = delete;

    // The reader of this port, kept until close(); true when there is one.
    bool open(int port);
    void close();
    bool isOpen() const;
    // 0 a card is in the reader, 1 no card, negative an error.
    int status();
    // Takes the card as a 4442 memory card; true on success.
    bool initMemoryCard();
    bool read(int address, int length, QByteArray *out);
    // Tries left before the card locks; negative when the counter cannot be read.
    int triesLeft();
    // Presents the security code; true when the card accepted it.
    bool presentCode(const QByteArray &code);
    bool update(int address, const QByteArray &data);
    // The name of the open reader (for messages and logs).
    QString readerName() const;

private:
    bool transmit(const QByteArray &command, QByteArray *answer);
    void releaseCard();
    struct State;
    std::unique_ptr<State> d;
};

// The one reader of the program, used on the window's thread one call at a time.
CardReader &programCardReader();

bool OpenCardReader(int port);
void CloseCardReader();
bool CardReaderPresent(int port);
// The card's number, or empty text when there is no reader, no card or no readable number.
QString ReadCardNumber(int port);
CardWriteOutcome writeCardNumber(int port, const QString &code, const QString &number);
bool WriteCardNumber(int port, const QString &code, const QString &number);

// The port of a settings text: its integer value, 100 when it is not a number.
int cardPortFromText(const QString &text);

} // namespace tyke
