// What a gateway reply means: the result codes and their texts, the balance and
// the send result, read from what the transport delivered.
#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace tyke {

enum class SendOutcome {
    Sent,     // the gateway took the message (code 1)
    Failed,   // refused, or the request never reached the gateway: may be sent again
    Unknown,  // the gateway may have taken it (no answer, cut off): never sent again by itself
};

struct GatewayResult {
    bool ok = false;
    SendOutcome outcome = SendOutcome::Failed;
    int code = 0;
    QString text;  // shown to the person, or kept as the message's send state
};

struct GatewayReply {
    enum class Transport {
        Answered,      // an HTTP answer arrived
        NotDelivered,  // no connection, refused, TLS refused: the gateway never saw the request
        CutOff,        // time-out or connection lost after the request went out
    };
    Transport transport = Transport::Answered;
    int status = 0;    // HTTP status of an answer
    QByteArray body;   // decoded by the transport (gzip, deflate)
};

class SmsGatewayReply {
public:
    static QString messageOf(int code);
    // The reply as an integer, CR and LF at both ends removed first; nothing when it is
    // not a plain decimal integer.
    static std::optional<int> parseCode(const QByteArray &body);
    static GatewayResult balance(const GatewayReply &reply);
    static GatewayResult send(const GatewayReply &reply);
    static QString unknownResultText();
};

} // namespace tyke
