// The gateway client against a gateway of our own: the form it posts, how it reads
// each kind of answer, TLS and redirects.
#include "TestGateway.h"

#include "sms/TSMSYFControl.h"

#include <gtest/gtest.h>
#include <optional>

using namespace tyke;
using namespace tyke::test;

namespace {

// Turns the callback into a plain return value by running until it has come or ten seconds have
// passed. An empty optional means that no result arrived, which is why the tests assert on it
// before reading it.
std::optional<GatewayResult> balanceOf(TSMSYFControl &c)
{
    std::optional<GatewayResult> out;
    c.QueryBalance([&](const GatewayResult &r) { out = r; });
    waitUntil([&] { return out.has_value(); }, 10000);
    return out;
}

// The same wait for a send. Refusals made before any request goes out arrive through this callback
// too, so the tests treat them like answers from the gateway.
std::optional<GatewayResult> sendOf(TSMSYFControl &c, const QString &numbers, const QString &content)
{
    std::optional<GatewayResult> out;
    c.SendMessage(numbers, content, [&](const GatewayResult &r) { out = r; });
    waitUntil([&] { return out.has_value(); }, 10000);
    return out;
}

// The gateway is declared before the control because its address is needed to set the control up,
// and so it also outlives the control. Without a certificate it speaks plain HTTP.
struct Client {
    TestGateway gateway;
    TSMSYFControl control;
    explicit Client(const ThrowawayCertificate *tls = nullptr) : gateway(tls)
    {
        EXPECT_TRUE(gateway.listening());
        // The slash is added on purpose: the client has to drop it, or the paths the tests compare
        // would begin with two.
        EXPECT_TRUE(control.setBaseAddress(gateway.address() + QStringLiteral("/")));
        // The password holds "&" and "+", which mean a separator and a blank in a form, so it only
        // arrives intact when it is escaped.
        control.SetAccount(QStringLiteral("E001"), QStringLiteral("studio"), QStringLiteral("p&ss+word"));
    }
};

} // namespace

TEST(GatewayClient, SendPostsTheFormAsTyped)
{
    Client c;
    const QString content = QStringLiteral("宝宝1+1=2 & 生日快乐！");
    // No answer is scripted, so the gateway gives its default one, which reads as success.
    const auto r = sendOf(c.control, QStringLiteral("13812345678,13012345678"), content);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok) << r->text.toStdString();
    EXPECT_EQ(r->text, QStringLiteral("发送成功。"));
    ASSERT_EQ(c.gateway.requests().size(), 1);
    const GatewayRequest &q = c.gateway.requests().front();
    EXPECT_EQ(q.method, QByteArray("POST"));
    // The path keeps its "?" although no query follows, because all the fields travel in the body.
    EXPECT_EQ(q.path, QByteArray("/YFMsg.asp?"));
    // The exact bytes: GBK, percent-encoded by us, "+" and "&" escaped.
    EXPECT_EQ(q.body, QByteArray("ECODE=E001&USERNAME=studio&PASSWORD=p%26ss%2Bword&EXTNO=&MOBILE=13812345678%2C13012345678"
                                 "&CONTENT=%B1%A6%B1%A61%2B1%3D2+%26+%C9%FA%C8%D5%BF%EC%C0%D6%A3%A1&SEQ=1"));
    // The fields are compared as a list because their order counts too. EXTNO is sent even though
    // it has no value.
    EXPECT_EQ(q.fieldOrder, (QStringList{"ECODE", "USERNAME", "PASSWORD", "EXTNO", "MOBILE", "CONTENT", "SEQ"}));
    // Decoding the body gives back the typed text, so the escaping loses nothing.
    EXPECT_EQ(q.form.value(QStringLiteral("CONTENT")), content);
    EXPECT_EQ(q.form.value(QStringLiteral("PASSWORD")), QStringLiteral("p&ss+word"));
    EXPECT_EQ(q.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // Equal to the address without the slash that Client added.
    EXPECT_EQ(q.headers.value("referer").toStdString(), c.gateway.address().toStdString());
    EXPECT_EQ(q.headers.value("accept-language"), QByteArray("zh-cn"));
}

TEST(GatewayClient, BalancePostsThreeFields)
{
    Client c;
    c.gateway.script({GatewayAnswer::text("123")});
    const auto r = balanceOf(c.control);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok);
    EXPECT_EQ(r->text, QStringLiteral("剩余条数：123"));
    ASSERT_EQ(c.gateway.requests().size(), 1);
    EXPECT_EQ(c.gateway.requests()[0].path, QByteArray("/Account.asp?"));
    // Escaped like the form of a send, but it ends after the password.
    EXPECT_EQ(c.gateway.requests()[0].body, QByteArray("ECODE=E001&USERNAME=studio&PASSWORD=p%26ss%2Bword"));
}

// Gives the same answer to a balance query and to a send, because the two read it differently. "0"
// is a valid balance of nothing left, yet as the result of a send it is a failure, and "123" would
// be a balance. A line end after the number is ignored, but a trailing blank makes the answer
// unreadable. With status 500 the body "1" is not believed, and the send becomes Unknown because
// the gateway may already have taken the message.
TEST(GatewayClient, ResultCodesReadForBothRequests)
{
    struct Case {
        const char *name;
        GatewayAnswer answer;
        bool balanceOk;
        QString balanceText;
        SendOutcome sendOutcome;
        QString sendText;
    } cases[] = {
        {"one", GatewayAnswer::text("1"), true, QStringLiteral("剩余条数：1"), SendOutcome::Sent, QStringLiteral("发送成功。")},
        {"one with CR LF", GatewayAnswer::text("1\r\n"), true, QStringLiteral("剩余条数：1"), SendOutcome::Sent, QStringLiteral("发送成功。")},
        {"gzip body", GatewayAnswer::gzip("1\r\n"), true, QStringLiteral("剩余条数：1"), SendOutcome::Sent, QStringLiteral("发送成功。")},
        {"closed after the body", GatewayAnswer::closeAfter("1"), true, QStringLiteral("剩余条数：1"), SendOutcome::Sent, QStringLiteral("发送成功。")},
        {"zero", GatewayAnswer::text("0"), true, QStringLiteral("剩余条数：0"), SendOutcome::Failed, QStringLiteral("未知错误。")},
        {"wrong account", GatewayAnswer::text("-5"), false, QStringLiteral("登录账户错误。"), SendOutcome::Failed, QStringLiteral("登录账户错误。")},
        {"balance too low", GatewayAnswer::text("-13"), false, QStringLiteral("余额不足。"), SendOutcome::Failed, QStringLiteral("余额不足。")},
        {"configuration", GatewayAnswer::text("-50"), false, QStringLiteral("配置参数错误。"), SendOutcome::Failed, QStringLiteral("配置参数错误。")},
        {"code not in the table", GatewayAnswer::text("-99"), false, QStringLiteral("未知错误。"), SendOutcome::Failed, QStringLiteral("未知错误。")},
        {"trailing blank", GatewayAnswer::text("1 "), false, QStringLiteral("未知错误。"), SendOutcome::Failed, QStringLiteral("未知错误。")},
        {"empty", GatewayAnswer::text(""), false, QStringLiteral("未知错误。"), SendOutcome::Failed, QStringLiteral("未知错误。")},
        {"HTML page with 200", GatewayAnswer::html("<html><body>Welcome</body></html>"), false, QStringLiteral("未知错误。"), SendOutcome::Failed, QStringLiteral("未知错误。")},
        {"server error", GatewayAnswer::text("1", 500), false, QStringLiteral("网络不通。"), SendOutcome::Unknown, QStringLiteral("发送结果未知")},
    };
    for (const Case &k : cases) {
        // A new gateway and client for each case, so that no request or unused answer is carried
        // over.
        Client c;
        // Scripted twice because the balance query and the send each use up one answer.
        c.gateway.script({k.answer, k.answer});
        const auto b = balanceOf(c.control);
        ASSERT_TRUE(b) << k.name;
        EXPECT_EQ(b->ok, k.balanceOk) << k.name;
        EXPECT_EQ(b->text, k.balanceText) << k.name;
        const auto s = sendOf(c.control, QStringLiteral("13812345678"), QStringLiteral("hi"));
        ASSERT_TRUE(s) << k.name;
        // Compared as int so that gtest can print the values when they differ.
        EXPECT_EQ(int(s->outcome), int(k.sendOutcome)) << k.name;
        EXPECT_EQ(s->text, k.sendText) << k.name;
    }
}

TEST(GatewayClient, GzipIsAskedForByQtAndUndone)
{
    Client c;
    c.gateway.script({GatewayAnswer::gzip("77")});
    const auto r = balanceOf(c.control);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, QStringLiteral("剩余条数：77"));
    // Qt unpacks a gzip body by itself only if the program did not set Accept-Encoding. If the
    // client set that header on its own, the compressed bytes would reach the code that reads the
    // number.
    EXPECT_TRUE(c.gateway.requests()[0].headers.value("accept-encoding").contains("gzip"));
}

TEST(GatewayClient, NoAnswerIsAnUnknownResultForASend)
{
    Client c;
    // Shortened so that the two stalled requests end quickly, well inside the ten seconds the
    // helpers wait.
    c.control.setTimeout(300);
    c.gateway.script({GatewayAnswer::stall(), GatewayAnswer::stall()});
    const auto s = sendOf(c.control, QStringLiteral("13812345678"), QStringLiteral("hi"));
    ASSERT_TRUE(s);
    // The request went out but no answer came, so the message may or may not have been sent.
    // Failed would be wrong here, since it would invite a second send of a message that perhaps
    // arrived.
    EXPECT_EQ(int(s->outcome), int(SendOutcome::Unknown));
    const auto b = balanceOf(c.control);
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->ok);
    EXPECT_EQ(b->text, QStringLiteral("网络不通。"));
}

TEST(GatewayClient, NobodyListeningFailsAndMayBeRetried)
{
    TSMSYFControl control;
    quint16 port = 0;
    {
        // Opened only to obtain a port that is free. It is closed again at the end of the block,
        // so a connection to that port is refused.
        TestGateway closed;
        port = quint16(closed.url().port());
    }
    ASSERT_TRUE(control.setBaseAddress(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    const auto s = sendOf(control, QStringLiteral("13812345678"), QStringLiteral("hi"));
    ASSERT_TRUE(s);
    // With no connection the message cannot have left, so this is Failed and not Unknown: sending
    // again cannot deliver it twice.
    EXPECT_EQ(int(s->outcome), int(SendOutcome::Failed));
    EXPECT_EQ(s->text, QStringLiteral("未知错误。"));
    const auto b = balanceOf(control);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text, QStringLiteral("网络不通。"));
}

TEST(GatewayClient, RefusesWhatCannotBeSentWithoutARequest)
{
    Client c;
    // Three blanks count as no content.
    const auto empty = sendOf(c.control, QStringLiteral("13812345678"), QStringLiteral("   "));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text, QStringLiteral("短信内容不能为空。"));
    // The cake emoji lies outside GBK, so the text cannot be put into the form. The send is
    // refused as a whole instead of going out with a character replaced.
    const auto outside = sendOf(c.control, QStringLiteral("13812345678"), QString::fromUcs4(U"生日快乐\U0001F382"));
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->text, QStringLiteral("内容包含不合法字符。"));
    EXPECT_EQ(int(outside->outcome), int(SendOutcome::Failed));
    // Neither refusal has reached the gateway.
    EXPECT_TRUE(c.gateway.requests().isEmpty());
}

TEST(GatewayClient, BaseAddressMustBeHttpOrHttps)
{
    TSMSYFControl c;
    EXPECT_TRUE(c.setBaseAddress(QStringLiteral("https://sms.example.cn/gw/")));
    EXPECT_EQ(c.baseAddress(), QStringLiteral("https://sms.example.cn/gw"));
    // Among these are another scheme, no scheme, no host, and a user name with password inside the
    // address.
    for (const char *bad : {"ftp://sms.example.cn", "sms.example.cn", "http://", "http://user:pw@sms.example.cn", ""})
        EXPECT_FALSE(c.setBaseAddress(QString::fromLatin1(bad))) << bad;
    // A refused address leaves the one set before in use.
    EXPECT_EQ(c.baseAddress(), QStringLiteral("https://sms.example.cn/gw"));
}

TEST(GatewayClient, TlsGatewayIsVerified)
{
    const ThrowawayCertificate cert = ThrowawayCertificate::make();
    ASSERT_FALSE(cert.certificate.isNull());
    ASSERT_FALSE(cert.key.isNull());
    {
        Client c(&cert);
        ASSERT_TRUE(c.control.baseAddress().startsWith(QStringLiteral("https://")));
        // Not trusted: the handshake fails and no request is read.
        const auto refused = sendOf(c.control, QStringLiteral("13812345678"), QStringLiteral("hi"));
        ASSERT_TRUE(refused);
        // The handshake fails before the form is sent, so the message surely did not go out and
        // the result is Failed.
        EXPECT_EQ(int(refused->outcome), int(SendOutcome::Failed));
        EXPECT_TRUE(c.gateway.requests().isEmpty());
    }
    {
        Client c(&cert);
        // Set before the first request, so that the handshake already knows the certificate.
        c.control.setExtraCaCertificates({cert.certificate});
        c.gateway.script({GatewayAnswer::text("42")});
        const auto b = balanceOf(c.control);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->text, QStringLiteral("剩余条数：42"));
        // Only the balance answer was scripted, so this send gets the default success. It is the
        // second request, hence index 1 below.
        const auto s = sendOf(c.control, QStringLiteral("13812345678"), QStringLiteral("生日快乐"));
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->ok);
        ASSERT_EQ(c.gateway.requests().size(), 2);
        EXPECT_EQ(c.gateway.requests()[1].form.value(QStringLiteral("CONTENT")), QStringLiteral("生日快乐"));
    }
}

TEST(GatewayClient, RedirectsAreNotFollowed)
{
    const ThrowawayCertificate cert = ThrowawayCertificate::make();
    Client secure(&cert);
    secure.control.setExtraCaCertificates({cert.certificate});
    TestGateway plain;
    // The redirect points from the TLS gateway to one on plain HTTP. Following it would post the
    // form, with account and password, unencrypted.
    secure.gateway.script({GatewayAnswer::redirect(plain.address().toUtf8() + "/YFMsg.asp?")});
    const auto s = sendOf(secure.control, QStringLiteral("13812345678"), QStringLiteral("hi"));
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->ok);
    // The redirect is itself an answer and not a success code, so the outcome is Failed.
    EXPECT_EQ(int(s->outcome), int(SendOutcome::Failed));
    EXPECT_TRUE(plain.requests().isEmpty()) << "the password never goes to the plain address";
}
