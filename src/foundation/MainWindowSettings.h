// The main window's state taken from the options at sign-in.
#pragma once
#include <QString>

namespace tyke {

class TOptionStore;

struct MainWindowSettings {
    bool HideTabs = true;      // unless "False"
    bool Maximized = true;     // unless "False" (personal)
    bool InspectMember = false;
    bool InspectCashIn = false;
    bool InspectInstalment = false;
    bool InspectPoint = false;
    bool InspectSale = false;
    bool InspectExchange = false;
    int MaxPageCount = 20;
    bool CloseData = false;
    bool ModField = false;
    bool UseCode = false;
    bool MultiPage = false;
    bool UseCreditedPoint = false;
    bool UsePointExchange = false;
    bool UseSalePassword = false;
    QString DefaultSalePassword; // enciphered, for comparisons by the sale screens
    bool UseAutoBackup = true;   // unless "False"
    bool DeleteFile = false;     // personal
    QString BackupPath;
    bool UseRight = false;
    // Kept for the screens that read them.
    QString ImeName;             // personal
    int OnePageCount = 100;
    bool ChineseMoney = false;
    QString MoneyFormat;
    int MoneyPlaces = 2;
    bool MultiMoney = false;
    bool UseCountryProvinceCity = false;

    bool anyReviewFlag() const
    {
        return InspectMember || InspectCashIn || InspectInstalment || InspectPoint || InspectSale;
    }

    static MainWindowSettings fromOptions(const TOptionStore &options);
};

} // namespace tyke
