/*
 * Holds two fixed lists: the operations a group can be given and the table rows offered next to
 * them. Both are built on first use, with captions read from the string table at that moment, and
 * stay unchanged afterwards. They meet through table names: an operation's tables are searched in
 * the rows to find which rows it needs, so a name must be spelled alike in both apart from case.
 */
#include "rights/OperationCatalogue.h"

#include "resources/StringTable.h"

namespace tyke {

namespace {
QString name(const char *key) { return Str(QStringLiteral("RightEdit/Op") + QLatin1String(key)); }
QStringList t(std::initializer_list<const char *> tables)
{
    QStringList out;
    for (const char *x : tables)
        out << QLatin1String(x);
    return out;
}
} // namespace

// An empty table list means the operation adds no row in RightGroupEdit::rowsReadByOperations. The
// numbers are what the groups' texts store, so an existing entry must keep its number.
const QList<OperationEntry> &OperationCatalogue::operations()
{
    static const QList<OperationEntry> ops = {
        {1, name("1"), t({"U_Sale"})},
        {2, name("2"), t({"U_Sale"})},
        {3, name("3"), t({"U_Sale"})},
        {4, name("4"), t({"U_Sale"})},
        {6, name("6"), t({"U_Sale"})},
        {7, name("7"), t({"U_Member"})},
        {9, name("9"), t({"U_CashIn"})},
        {10, name("10"), t({"U_Exchange"})},
        {11, name("11"), t({"U_Point"})},
        {12, name("12"), {}},
        {13, name("13"), {}},
        {14, name("14"), {}},
        {15, name("15"), {}},
        {19, name("19"), t({"U_Product"})},
        {20, name("20"), t({"U_ProductType"})},
        {21, name("21"), t({"U_ProductD"})},
        {22, name("22"), t({"U_Company"})},
        {23, name("23"), t({"U_Department", "U_Personnel"})},
        {24, name("24"), {}},
        {25, name("25"), {}},
        {26, name("26"), {}},
        {27, name("27"), {}},
        {28, name("28"), t({"U_VIPType"})},
        {29, name("29"), {}},
        {30, name("30"), {}},
        {31, name("31"), {}},
        {32, name("32"), {}},
        {33, name("33"), {}},
    };
    return ops;
}

// The pointer refers to the static list and stays valid; an unlisted number such as 8 gives
// nullptr.
const OperationEntry *OperationCatalogue::find(int number)
{
    for (const OperationEntry &e : operations())
        if (e.number == number)
            return &e;
    return nullptr;
}

// Position matters: RightGroupEdit pairs its check rows with these by index, so both must follow
// the same order.
const QList<TableRightRow> &OperationCatalogue::tableRows()
{
    auto row = [](const char *key, QStringList tables) {
        return TableRightRow{Str(QStringLiteral("RightEdit/Table") + QLatin1String(key)), std::move(tables)};
    };
    // Orders, exchanges and products are read with their lines: a right on the
    // master is useless without the detail tables its screens show.
    static const QList<TableRightRow> rows = {
        row("Member", t({"U_Member"})),
        row("Sale", t({"U_Sale", "U_SaleP", "U_SaleD", "U_Photo"})),
        row("CashIn", t({"U_CashIn"})),
        row("Exchange", t({"U_Exchange", "U_ExchangeD"})),
        row("Point", t({"U_Point"})),
        row("Product", t({"U_Product", "U_ProductD"})),
        row("Department", t({"U_Department"})),
        row("Personnel", t({"U_Personnel"})),
        row("VIPType", t({"U_VIPType"})),
        row("Family", t({"U_Family"})),
        row("ProductType", t({"U_ProductType"})),
        row("Touch", t({"U_Touch"})),
    };
    return rows;
}

} // namespace tyke
