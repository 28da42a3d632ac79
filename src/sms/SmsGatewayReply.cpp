/*
 * Turns what the transport delivered into a result with a code and a text. Both balance and send
 * first judge the transport state and HTTP status, and only then hand the body to parseCode. The
 * text comes from messageOf or a fixed string table entry. Nothing is kept between calls.
 */
#include "sms/SmsGatewayReply.h"

#include "resources/StringTable.h"

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Sms/") + QLatin1String(key)); }

QByteArray withoutLineEnds(QByteArray body)
{
    auto isEnd = [](char c) { return c == '\r' || c == '\n'; };
    while (!body.isEmpty() && isEnd(body.back()))
        body.chop(1);
    qsizetype first = 0;
    while (first < body.size() && isEnd(body.at(first)))
        ++first;
    return body.mid(first);
}
} // namespace

QString SmsGatewayReply::messageOf(int code)
{
    switch (code) {
    case -1: case -2: case -3: case -4: case -5: case -6: case -7: case -8: case -9: case -10:
    case -11: case -12: case -13: case -14: case -50:
        // The sign is dropped for the key, so -14 looks up "Sms/Code14".
        return Str(QStringLiteral("Sms/Code") + QString::number(-code));
    default:
        return s("CodeOther");
    }
}

std::optional<int> SmsGatewayReply::parseCode(const QByteArray &body)
{
    const QByteArray t = withoutLineEnds(body);
    // Ten characters is the limit, which also bounds the work on a long page.
    if (t.isEmpty() || t.size() > 10)
        return std::nullopt;
    qsizetype i = t.at(0) == '-' ? 1 : 0;
    // A lone "-" has no digits and is refused.
    if (i == t.size())
        return std::nullopt;
    // Checked digit by digit because toInt alone would also accept surrounding spaces or a plus
    // sign.
    for (qsizetype k = i; k < t.size(); ++k)
        if (t.at(k) < '0' || t.at(k) > '9')
            return std::nullopt;
    bool ok = false;
    const int v = t.toInt(&ok);
    // Ten digits can still overflow: "9999999999" passes the checks above and fails here.
    if (!ok)
        return std::nullopt;
    return v;
}

GatewayResult SmsGatewayReply::balance(const GatewayReply &reply)
{
    GatewayResult r;
    const bool answered = reply.transport == GatewayReply::Transport::Answered && reply.status >= 200 && reply.status < 300;
    if (!answered) {
        r.code = -2;
        r.text = messageOf(-2);
        return r;
    }
    // Only a count is a balance: a page of the provider's site is not.
    const std::optional<int> code = parseCode(reply.body);
    if (!code) {
        // Code 0 also stands for a true balance of zero, so callers must tell the two apart by ok.
        r.code = 0;
        r.text = messageOf(0);
        return r;
    }
    r.code = *code;
    if (*code >= 0) {
        r.ok = true;
        r.text = s("BalanceText") + QString::number(*code);
    } else {
        r.text = messageOf(*code);
    }
    return r;
}

GatewayResult SmsGatewayReply::send(const GatewayReply &reply)
{
    GatewayResult r;
    // A 5xx answer counts as cut off: the gateway may have taken the message before it failed.
    const bool cutOff = reply.transport == GatewayReply::Transport::CutOff
        || (reply.transport == GatewayReply::Transport::Answered && reply.status >= 500);
    if (cutOff) {
        r.outcome = SendOutcome::Unknown;
        r.text = unknownResultText();
        return r;
    }
    if (reply.transport != GatewayReply::Transport::Answered || reply.status < 200 || reply.status >= 300) {
        // The outcome stays at its default, Failed.
        r.text = messageOf(0);
        return r;
    }
    const std::optional<int> code = parseCode(reply.body);
    // An unreadable body becomes 0 and so gets the CodeOther text.
    r.code = code.value_or(0);
    if (r.code == 1) {
        r.ok = true;
        r.outcome = SendOutcome::Sent;
        r.text = s("SendOk");
    } else {
        r.text = messageOf(r.code);
    }
    return r;
}

QString SmsGatewayReply::unknownResultText()
{
    return s("SendUnknown");
}

} // namespace tyke
