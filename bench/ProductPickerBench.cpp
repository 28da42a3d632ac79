// The product picker on a catalogue grown to 20,000 products: a code and a bar code
// typed or scanned (exact, through the indexes), part of a name, and the look-up the
// bill editors run on a typed code; each against the SQLite a developer would write.
#include "BenchCases.h"

#include "orders/ProductLookup.h"
#include "resources/StringTable.h"

namespace tyke::bench {

namespace {
// Product 10,000 of the grown catalogue (see the studio generator).
const QString kCode = QStringLiteral("SP010000");
const QString kBarCode = QStringLiteral("6902026010000");
const QString kNamePart = QStringLiteral("水晶相册");

// As the picker lists U_Product for an order's items: its own condition after the look-up's.
QString pickerStatement(const QString &lookupCondition)
{
    return Str(QStringLiteral("Members/SelectListSql"))
        .arg(QStringLiteral("*"), QStringLiteral("U_Product"), lookupCondition + QStringLiteral(" AND Package = 0"));
}

QString nativeExact(const QString &t)
{
    return QStringLiteral("SELECT * FROM U_Product WHERE (Code = '%1' OR BarCode = '%1' OR Name = '%1') AND Package = 0 "
                          "ORDER BY ID").arg(t);
}
} // namespace

void registerProductPickerCases()
{
    registerQueryPair("product_pick/by_code", pickerStatement(productExactCondition(kCode)), nativeExact(kCode), 1LL << 62);
    registerQueryPair("product_pick/by_barcode", pickerStatement(productExactCondition(kBarCode)), nativeExact(kBarCode),
                      1LL << 62);
    registerQueryPair("product_pick/name_contains", pickerStatement(productContainsCondition(kNamePart)),
                      QStringLiteral("SELECT * FROM U_Product WHERE (Name LIKE '%%1%' OR PYCode LIKE '%%1%') AND Package = 0 "
                                     "ORDER BY ID").arg(kNamePart),
                      1LL << 62);
    registerQueryPair("product_lookup/by_code", productLookupSql(kCode, ProductLookupUse::Sale),
                      QStringLiteral("SELECT ID, Name, Unit, Price, InPrice, Stocks, TypeID, Color, ItemSize, Code, PYCode, Type, "
                                     "BarCode FROM U_Product WHERE Code = '%1' OR BarCode = '%1' OR Name = '%1' ORDER BY ID")
                          .arg(kCode),
                      1LL << 62);
}

} // namespace tyke::bench
