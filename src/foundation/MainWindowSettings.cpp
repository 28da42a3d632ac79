/*
 * Copies the options into a plain struct in one pass, so later changes in the store do not show
 * until fromOptions() is called again. The second argument of each store call is false for the
 * options the header marks as personal and true for the others.
 */
#include "foundation/MainWindowSettings.h"

#include "foundation/StoredTextCipher.h"
#include "foundation/TOptionStore.h"

namespace tyke {

MainWindowSettings MainWindowSettings::fromOptions(const TOptionStore &o)
{
    auto g = [&](const char *key) { return o.isTrue(QLatin1String(key), true); };
    MainWindowSettings s;
    // isNotFalse serves the options that hold unless they say "False"; isTrue serves those that
    // must be switched on.
    s.HideTabs = o.isNotFalse(QStringLiteral("HideTabs"), true);
    s.Maximized = o.isNotFalse(QStringLiteral("Maximized"), false);
    s.InspectMember = g("InspectMember");
    s.InspectCashIn = g("InspectCashIn");
    s.InspectInstalment = g("InspectInstalment");
    s.InspectPoint = g("InspectPoint");
    s.InspectSale = g("InspectSale");
    s.InspectExchange = g("InspectExchange");
    // The numbers given here and for OnePageCount and MoneyPlaces repeat the initial values in the
    // header; change both together.
    s.MaxPageCount = o.integer(QStringLiteral("MaxPageCount"), true, 20);
    s.CloseData = g("CloseData");
    s.ModField = g("ModField");
    s.UseCode = g("UseCode");
    s.MultiPage = g("MultiPage");
    s.UseCreditedPoint = g("UseCreditedPoint");
    s.UsePointExchange = g("UsePointExchange");
    s.UseSalePassword = g("UseSalePassword");
    // Without UseSalePassword the default stays empty. With it the field holds the enciphered
    // form, so a typed password must be enciphered before comparing.
    if (s.UseSalePassword)
        s.DefaultSalePassword = EncipheredFromStored(o.GetOption(QStringLiteral("DefaultSalePassword"), true));
    s.UseAutoBackup = o.isNotFalse(QStringLiteral("UseAutoBackup"), true);
    s.DeleteFile = o.isTrue(QStringLiteral("DeleteFile"), false);
    s.BackupPath = o.GetOption(QStringLiteral("BackupPath"), true).trimmed();
    s.UseRight = g("UseRight");
    s.ImeName = o.GetOption(QStringLiteral("ImeName"), false);
    s.OnePageCount = o.integer(QStringLiteral("OnePageCount"), true, 100);
    s.ChineseMoney = g("ChineseMoney");
    s.MoneyFormat = o.GetOption(QStringLiteral("MoneyFormat"), true);
    s.MoneyPlaces = o.integer(QStringLiteral("MoneyPlaces"), true, 2);
    s.MultiMoney = g("MultiMoney");
    s.UseCountryProvinceCity = g("UseCountryProvinceCity");
    return s;
}

} // namespace tyke
