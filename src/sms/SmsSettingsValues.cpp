/*
 * Converts the SMS settings between the stored strings and typed values. load fills all pages at
 * once, while check and save work on one page and must agree on the page numbers. Switches are
 * stored as "True" or "False", times as HH:mm and a missing time as "NULL". save writes through
 * TdmSMS inside a transaction and then has it reload its settings.
 */
#include "sms/SmsSettingsValues.h"

#include "resources/StringTable.h"
#include "sms/TSMSYFControl.h"
#include "sms/TdmSMS.h"

#include <algorithm>

namespace tyke {

namespace {
QString f(const char *key) { return Str(QStringLiteral("SmsForm/") + QLatin1String(key)); }
// load compares with exactly "True", so any other spelling would read back as off.
QString flag(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

std::optional<QTime> timeOrNow(const QString &text)
{
    const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm"));
    // "NULL", an empty text and a malformed time all give nothing, which means at once.
    if (text.trimmed() == QLatin1String("NULL") || !t.isValid())
        return std::nullopt;
    return t;
}

qint64 idOf(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    // Text that is no number, zero and negative values all become 0, the value for no account
    // chosen.
    return ok && v > 0 ? v : 0;
}
} // namespace

SmsSettingsValues SmsSettingsValues::load(const TdmSMS &dm)
{
    SmsSettingsValues v;
    auto get = [&](const char *key) { return dm.GetSetting(QString::fromLatin1(key)); };
    v.autoSendMinutes = dm.autoSendMinutes();
    v.autoResend = get("AutoResend") == QLatin1String("True");
    v.gatewayAddress = get("GatewayAddress").trimmed();
    v.useBirthday = get("UseSendBirthday") == QLatin1String("True");
    const QTime bt = QTime::fromString(get("SendBirthdayTimes").trimmed(), QStringLiteral("HH:mm"));
    // This time is not optional, so a missing or malformed one falls back to 9:00 and not to "at
    // once".
    v.birthdayTime = bt.isValid() ? bt : QTime(9, 0);
    v.birthdayAccount = idOf(get("SendBirthdayAccount"));
    v.birthdayMessage = get("SendBirthdayMessage");
    v.useSale = get("UseSendSale") == QLatin1String("True");
    v.saleTime = timeOrNow(get("SendSaleTimes"));
    v.saleAccount = idOf(get("SendSaleAccount"));
    v.useMember = get("UseSendMember") == QLatin1String("True");
    v.memberTime = timeOrNow(get("SendMemberTimes"));
    v.memberAccount = idOf(get("SendMemberAccount"));
    v.memberMessage = get("SendMemberMessage");
    return v;
}

QString SmsSettingsValues::check(int page) const
{
    // Puts the field's own label into the general "Required" text.
    auto required = [](const char *key) { return f("Required").arg(f(key)); };
    switch (page) {
    case 0:
        // An empty address is accepted; only one that has been entered must be well formed.
        if (!gatewayAddress.trimmed().isEmpty() && !TSMSYFControl::isValidBaseAddress(gatewayAddress.trimmed()))
            return f("GatewayBad");
        return QString();
    case 1:
        // Only what greetings need, and only while they are on.
        if (!useBirthday)
            return QString();
        // Midnight counts as not filled in, so 00:00 cannot be chosen while greetings are on.
        if (birthdayTime == QTime(0, 0))
            return required("BirthdayTimeName");
        if (birthdayAccount <= 0)
            return required("AccountName");
        if (birthdayMessage.trimmed().isEmpty())
            return required("ContentLabel");
        return QString();
    case 2:
        // Each account is needed only while its own switch is on; both cases give the same
        // message.
        if ((useSale && saleAccount <= 0) || (useMember && memberAccount <= 0))
            return required("AccountName");
        return QString();
    case 3:
        if (memberMessage.trimmed().isEmpty())
            return required("ContentLabel");
        return QString();
    default:
        return QString();
    }
}

bool SmsSettingsValues::save(TdmSMS &dm, int page) const
{
    auto set = [&](const char *key, const QString &value) { return dm.SetSetting(QString::fromLatin1(key), value); };
    // The counterpart of timeOrNow: no time is written as "NULL" and read back as no time.
    auto hhmm = [](const std::optional<QTime> &t) { return t ? t->toString(QStringLiteral("HH:mm")) : QStringLiteral("NULL"); };
    // Without a store there is no connection for the transaction, so this leaves before anything
    // is written or reloaded.
    if (!dm.store())
        return false;
    // The page's keys together or not at all.
    Transaction tx(dm.store()->connection());
    bool ok = tx.isActive();
    switch (page) {
    case 0: {
        // The minutes are held to 1 to 100: 0 is stored as 1 and 250 as 100. The && chain stops at
        // the first failed write.
        ok = set("AutoSendTime", QString::number(std::clamp(autoSendMinutes, 1, 100))) && set("AutoResend", flag(autoResend));
        QString address = gatewayAddress.trimmed();
        // All trailing slashes go, so that a request path beginning with "/" can be appended
        // directly.
        while (address.endsWith(QLatin1Char('/')))
            address.chop(1);
        ok = ok && set("GatewayAddress", address);
        break;
    }
    case 1:
        ok = set("UseSendBirthday", flag(useBirthday));
        // With greetings off only the switch is written; the stored time, account and message stay
        // for when they are turned on again.
        if (ok && useBirthday)
            ok = set("SendBirthdayTimes", birthdayTime.toString(QStringLiteral("HH:mm")))
                && set("SendBirthdayAccount", QString::number(birthdayAccount)) && set("SendBirthdayMessage", birthdayMessage);
        break;
    case 2:
        ok = set("UseSendSale", flag(useSale));
        if (ok && useSale)
            ok = set("SendSaleTimes", hhmm(saleTime)) && set("SendSaleAccount", QString::number(saleAccount));
        // Joined with the earlier ok so that a failed write of the sale settings is not forgotten.
        ok = ok && set("UseSendMember", flag(useMember));
        if (ok && useMember)
            ok = set("SendMemberTimes", hhmm(memberTime)) && set("SendMemberAccount", QString::number(memberAccount));
        break;
    case 3:
        ok = set("SendMemberMessage", memberMessage);
        break;
    default:
        break;
    }
    // A failed commit also makes the result false.
    if (ok)
        ok = tx.commit();
    else
        tx.rollback();
    // Reloaded either way: the cache then holds what the file holds.
    dm.LoadSettings();
    return ok;
}

} // namespace tyke
