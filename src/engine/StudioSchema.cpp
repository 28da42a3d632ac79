/*
 * Describes the main and the SMS database as numbered steps of SQL and, separately, as a flat list
 * of columns. Both come from the same compact table lists: createTables turns them into the CREATE
 * TABLE text of step 1, columnsOf into SchemaColumn entries. Those lists therefore stay in the
 * shape of step 1, and what a later step changes in a column is entered by hand in
 * studioMainColumns or studioSmsColumns. A new step that adds or alters a column needs both edits,
 * or the code's view and the file drift apart.
 */
#include "engine/StudioSchema.h"

#include "engine/ChineseCollation.h"

#include <QStringList>

namespace tyke {

namespace {

// One table in step 1 of a schema. StudioFileCheck reads the table names back from that step and
// calls a file foreign when one is absent, so a table introduced later belongs in a new step and
// not in these lists. The same goes for columns: adding Remark to U_Photo here would make the
// ALTER TABLE of step 6 fail on a new file with a duplicate column.
struct TableSpec {
    const char *name;
    // Neighbouring string literals join without a separator, so each piece but the last must end
    // in a space. Without it "Sales:T" and "PersonnelID:I" would fuse into "Sales:TPersonnelID:I":
    // the split at the colons gives Sales the unknown kind "TPersonnelID", and the column
    // PersonnelID is gone. Every word needs its colon, because the part after it is read
    // unchecked.
    const char *columns; // "Name:T Sex:T Birthday:DT ..."; ID is always first
};

// Shared columns are written out per table so that each table reads as one line of truth.
const TableSpec kMainTables[] = {
    {"U_Member",
     "GUID:T Closed:F Code:T PYCode:T Remark:M CreateDate:DT OperatorID:I Operator:T SalesID:I Sales:T "
     "PersonnelID:I Personnel:T Inspected:F InspectorID:I Inspector:T InspectingState:T SubmitDate:DT InspectedDate:DT "
     "Name:T ChildName:T PetName:T Sex:T Birthday:DT LunarBirthday:T Horoscope:T Age:I Mobile:T Tel:T Address:T "
     "Area:T Country:T Province:T City:T ZIP:T Email:T Likes:M Taboo:M Photo:B SendBirthday:F Password:T "
     "IntroducerID:I IntroducerIDs:M Introducer:T Intro:M VIPTypeID:I VIPType:T VIPNO:T VIPDate:DT VIPUse:F "
     "Account:C Times:I Discount:D Credited:C AvailableCredited:C Point:D IntroPoint:D SaleNumber:I "
     "FirstBuyDate:DT LatestBuyDate:DT FirstPayment:C LatestPayment:C AllPayment:C "
     "FirstTouchDate:DT LatestTouchDate:DT NextTouchDate:DT"},
    {"U_VIPType",
     "GUID:T Closed:F ParentID:I Pedigree:T List:I Code:T PYCode:T Remark:M CreateDate:DT OperatorID:I Operator:T "
     "Name:T Discount:D Times:I Account:C Credited:C Exchange:D"},
    {"U_CashIn",
     "GUID:T Closed:F Code:T Remark:M CreateDate:DT OperatorID:I Operator:T SalesID:I Sales:T "
     "Inspected:F InspectorID:I Inspector:T InspectingState:T SubmitDate:DT InspectedDate:DT "
     "NameID:I Name:T Type:T CashInDate:DT StandardMoney:C"},
    {"U_Point",
     "GUID:T Closed:F Code:T Remark:M CreateDate:DT OperatorID:I Operator:T SalesID:I Sales:T "
     "Inspected:F InspectorID:I Inspector:T InspectingState:T SubmitDate:DT InspectedDate:DT "
     "MemberID:I Member:T Name:T Type:T Point:D"},
    {"R_Point", "PointID:I MemberID:I IntroducerID:I CashInID:I SaleID:I ExchangeID:I"},
    {"U_Touch",
     "GUID:T Closed:F Code:T Remark:M CreateDate:DT OperatorID:I Operator:T PersonnelID:I Personnel:T "
     "NameID:I Name:T Type:T Touch:M NextGoal:M TouchTime:DT WriteTime:DT NextTouchDate:DT"},
    {"U_Sale",
     "GUID:T Closed:F Code:T Remark:M CreateDate:DT OperatorID:I Operator:T SalesID:I Sales:T "
     "Inspected:F InspectorID:I Inspector:T InspectingState:T SubmitDate:DT InspectedDate:DT "
     "NameID:I Name:T PackageID:I Package:T ChildName:T Sex:T Mobile:T Tel:T StandardMoney:C AccountPayable:C "
     "AccountPaid:C NonPayment:C CashIn:C Account:C Credited:C Point:D Cost:C GrossProfit:C DresserID:I Dresser:T Got:F"},
    {"U_SaleD",
     "GUID:T Closed:F MasterID:I List:I Remark:M OperatorID:I SelectionID:I DesignerID:I GetterID:I CameristID:I "
     "Operator:T Selection:T Designer:T Getter:T Camerist:T ReserveDate:DT TakeDate:DT SelectDate:DT DesignDate:DT "
     "PublishedDate:DT GetDate:DT"},
    {"U_SaleP",
     "GUID:T Closed:F MasterID:I List:I Remark:M NameID:I TypeID:I Stocks:F InPrice:C IsPackage:F Code:T Name:T "
     "Spec:T Unit:T Number:D Price:C Discount:D Amount:C"},
    {"U_Photo", "GUID:T Closed:F MasterID:I SaleID:I Name:M FileExt:T Selected:F Got:F List:I"},
    {"U_Product",
     "GUID:T Closed:F Code:T PYCode:T List:I Remark:M CreateDate:DT OperatorID:I Operator:T "
     "Name:T Type:T TypeID:I Spec:T Unit:T Color:T ItemSize:T BarCode:T Price:C InPrice:C Point:D Stocks:F "
     "Number:D Package:F CanAgio:F PriceFixing:C Exchange:F Growing:I DrawOut:C Design:C Pages:I Production:C Published:C"},
    {"U_ProductD", "GUID:T Closed:F MasterID:I NameID:I List:I Code:T Name:T Spec:T Unit:T Price:C Number:D"},
    {"U_ProductType",
     "GUID:T Closed:F ParentID:I Pedigree:T List:I Code:T PYCode:T Remark:M CreateDate:DT OperatorID:I Operator:T Name:T"},
    {"U_Exchange",
     "GUID:T Closed:F Code:T Remark:M CreateDate:DT OperatorID:I Operator:T SalesID:I Sales:T "
     "Inspected:F InspectorID:I Inspector:T InspectingState:T SubmitDate:DT InspectedDate:DT "
     "NameID:I Name:T Point:D"},
    {"U_ExchangeD",
     "GUID:T Closed:F MasterID:I List:I Remark:M NameID:I TypeID:I Stocks:F Code:T Name:T Spec:T Unit:T "
     "Number:D Point:D Amount:D"},
    {"U_Department",
     "GUID:T Closed:F ParentID:I Pedigree:T List:I Code:T PYCode:T Remark:M CreateDate:DT OperatorID:I Operator:T "
     "Name:T Personnel:T"},
    {"U_Personnel",
     "GUID:T Closed:F Code:T PYCode:T List:I Remark:M CreateDate:DT OperatorID:I Operator:T "
     "Name:T Sex:T Birthday:DT Age:I Tel:T Mobel:T CardNo:T Royalty:D DepartmentID:I Department:T LoginName:T "
     "Password:T WorkID:I QueryID:I ViewID:I"},
    {"U_Family",
     "GUID:T Closed:F MasterID:I List:I Name:T Appellation:T Sex:T Birthday:DT Mobile:T Remark:M CreateDate:DT"},
    {"U_Company",
     "GUID:T Closed:F Remark:M Name:T Country:T Province:T City:T Address:T ZIP:T Tel:T Fax:T Email:T Web:T "
     "Bank:T Accounts:T Personnel:T Logo:B"},
    {"S_TableInfo", "TableName:T Name:T"},
    {"S_FieldInfo",
     "TableName:T FieldName:T DefaultName:T SetName:T FieldType:I Mask:T CanNull:F CanRepeat:F CanCustomize:F "
     "CanInput:F Width:I List:I"},
    {"S_TableRelationInfo",
     "Master:T Detail:T List:I Tab:F DetailText:T Relation:M RelationMaster:T RelationDetail:T FromScript:M "
     "MasterField:T DetailField:T"},
    {"S_TreeView", "ParentID:I Name:T QuerySql:M Module:T List:I PersonnelID:I TableName:T"},
    {"S_CustomizeData", "Name:T ByUser:T List:I System:F"},
    {"S_OptionInfo", "PersonnelID:I Relation:T SetValue:M"},
    {"S_Analysis",
     "ParentID:I Name:T Module:T TableName:T Visable:F ChartType:I ChartXY:T DateQuery:T FastQuery:T MyQuery:T "
     "SqlScript:M List:I Closed:F"},
    {"S_WorkGroup", "Name:T WorkGroup:M Tables:M TableWorks:M TableRelations:M System:F Remark:M Closed:F"},
    {"S_QueryGroup", "Name:T QueryGroup:M System:F Remark:M Closed:F"},
    {"S_Money", "Name:T ISMain:F"},
    {"S_Country", "Name:T Country:T List:I"},
    {"S_Province", "CountryID:I Name:T Province:T List:I"},
    {"S_City", "ProvinceID:I Name:T City:T List:I"},
    {"S_CodeFormula", "TableName:T Init:T"},
};

// U_SMS stands here as step 1 made it, with State a number and Mobile a short text; kSmsStep2
// changes both. S_OptionInfo repeats a table name of the main database without a clash, as the two
// live in separate files.
const TableSpec kSmsTables[] = {
    {"U_SMS", "AccountID:I TypeID:I GUID:T Mobile:T Message:M CreateDate:DT Timing:DT State:I Closed:F"},
    {"U_Account", "MsgID:T SPID:T GUID:T Name:T UserName:T Password:T Closed:F"},
    {"S_OptionInfo", "PersonnelID:I Relation:T SetValue:M"},
};

// SQLite does not enforce these type names; it derives a column affinity from them, which decides
// how a stored value is converted. The column added in step 6 is declared through this function
// too, so that it matches the memo columns of step 1.
QString declaredType(const QString &kind)
{
    // SQLite does not enforce the 255. NOCASE makes comparisons, sorting and plain indexes on the
    // column ignore case for the letters A to Z only; Chinese text is unaffected.
    if (kind == QLatin1String("T")) return QStringLiteral("VARCHAR(255) COLLATE NOCASE");
    if (kind == QLatin1String("M")) return QStringLiteral("LONGTEXT COLLATE NOCASE");
    if (kind == QLatin1String("I")) return QStringLiteral("INTEGER");
    if (kind == QLatin1String("D")) return QStringLiteral("DOUBLE");
    // Matches none of SQLite's type keywords and so gets numeric affinity: 12.0 is stored as the
    // integer 12, 12.5 as a floating-point number. A reader of a money column must accept both.
    if (kind == QLatin1String("C")) return QStringLiteral("CURRENCY");
    if (kind == QLatin1String("DT")) return QStringLiteral("DATETIME");
    if (kind == QLatin1String("F")) return QStringLiteral("YESNO");
    if (kind == QLatin1String("B")) return QStringLiteral("LONGBLOB");
    // An unknown kind yields a column without a type, which SQLite accepts, so a mistyped letter
    // raises no error.
    return QString();
}

template <size_t N>
std::vector<SchemaColumn> columnsOf(const TableSpec (&tables)[N])
{
    std::vector<SchemaColumn> out;
    for (const TableSpec &t : tables) {
        // The column texts leave ID out, as createTables also writes it itself. S_Money with
        // "Name:T ISMain:F" thus gives three entries: ID of kind I, Name of kind T and ISMain of
        // kind F.
        out.push_back({QString::fromLatin1(t.name), QStringLiteral("ID"), QStringLiteral("I")});
        for (const QString &c : QString::fromLatin1(t.columns).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const auto parts = c.split(QLatin1Char(':'));
            out.push_back({QString::fromLatin1(t.name), parts[0], parts[1]});
        }
    }
    return out;
}

// Each statement ends in a semicolon and a line break, so that the index statements can follow
// directly. INTEGER PRIMARY KEY makes ID an alias of SQLite's rowid, so look-ups by ID need no
// index of their own; the type must be spelled exactly so for that.
template <size_t N>
QString createTables(const TableSpec (&tables)[N])
{
    QString ddl;
    for (const TableSpec &t : tables) {
        const QString name = QString::fromLatin1(t.name);
        // U_ProductD numbers its own rows; every other table takes program-allocated IDs.
        QStringList cols{QStringLiteral("[ID] INTEGER PRIMARY KEY")};
        for (const QString &c : QString::fromLatin1(t.columns).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const auto parts = c.split(QLatin1Char(':'));
            QString def = QLatin1Char('[') + parts[0] + QStringLiteral("] ") + declaredType(parts[1]);
            // A row inserted without the flag gets 0. NULL would satisfy neither Closed = 0 nor
            // Closed = 1, and such a row would be found by neither test.
            if (parts[1] == QLatin1String("F") || parts[0] == QLatin1String("Closed"))
                def += QStringLiteral(" DEFAULT 0");
            cols << def;
        }
        // For S_Money the result is CREATE TABLE [S_Money] ([ID] INTEGER PRIMARY KEY, [Name]
        // VARCHAR(255) COLLATE NOCASE, [ISMain] YESNO DEFAULT 0);
        ddl += QStringLiteral("CREATE TABLE [%1] (%2);\n").arg(name, cols.join(QStringLiteral(", ")));
    }
    return ddl;
}

// None of these is UNIQUE, so the file itself accepts two orders with one code or two persons with
// one login name. An index over two columns serves a search on the first or on both:
// IX_OptionInfo_Person helps with PersonnelID, or with PersonnelID and Relation. Text columns are
// indexed in their NOCASE order, which is why the pinyin order of step 7 needs indexes of its own.
const char *kMainIndexes = R"(
CREATE INDEX IX_Member_Name ON U_Member(Name);
CREATE INDEX IX_Member_VIPNO ON U_Member(VIPNO);
CREATE INDEX IX_Member_Mobile ON U_Member(Mobile);
CREATE INDEX IX_Member_Birthday ON U_Member(Birthday);
CREATE INDEX IX_Member_CreateDate ON U_Member(CreateDate);
CREATE INDEX IX_Member_VIPTypeID ON U_Member(VIPTypeID);
CREATE INDEX IX_Member_IntroducerID ON U_Member(IntroducerID);
CREATE INDEX IX_Member_PersonnelID ON U_Member(PersonnelID);
CREATE INDEX IX_Member_Closed_ID ON U_Member(Closed, ID);
CREATE INDEX IX_VIPType_ParentID ON U_VIPType(ParentID);
CREATE INDEX IX_CashIn_NameID ON U_CashIn(NameID);
CREATE INDEX IX_CashIn_CreateDate ON U_CashIn(CreateDate);
CREATE INDEX IX_Point_MemberID ON U_Point(MemberID);
CREATE INDEX IX_Point_CreateDate ON U_Point(CreateDate);
CREATE INDEX IX_RPoint_PointID ON R_Point(PointID);
CREATE INDEX IX_RPoint_SaleID ON R_Point(SaleID);
CREATE INDEX IX_RPoint_CashInID ON R_Point(CashInID);
CREATE INDEX IX_RPoint_ExchangeID ON R_Point(ExchangeID);
CREATE INDEX IX_RPoint_MemberID ON R_Point(MemberID);
CREATE INDEX IX_Touch_NameID ON U_Touch(NameID);
CREATE INDEX IX_Sale_NameID ON U_Sale(NameID);
CREATE INDEX IX_Sale_CreateDate ON U_Sale(CreateDate);
CREATE INDEX IX_Sale_Code ON U_Sale(Code);
CREATE INDEX IX_SaleD_MasterID ON U_SaleD(MasterID);
CREATE INDEX IX_SaleD_ReserveDate ON U_SaleD(ReserveDate);
CREATE INDEX IX_SaleD_TakeDate ON U_SaleD(TakeDate);
CREATE INDEX IX_SaleP_MasterID ON U_SaleP(MasterID);
CREATE INDEX IX_SaleP_NameID ON U_SaleP(NameID);
CREATE INDEX IX_Photo_SaleID ON U_Photo(SaleID);
CREATE INDEX IX_Photo_MasterID ON U_Photo(MasterID);
CREATE INDEX IX_Product_TypeID ON U_Product(TypeID);
CREATE INDEX IX_Product_Name ON U_Product(Name);
CREATE INDEX IX_ProductD_MasterID ON U_ProductD(MasterID);
CREATE INDEX IX_ProductType_ParentID ON U_ProductType(ParentID);
CREATE INDEX IX_Exchange_NameID ON U_Exchange(NameID);
CREATE INDEX IX_ExchangeD_MasterID ON U_ExchangeD(MasterID);
CREATE INDEX IX_Family_MasterID ON U_Family(MasterID);
CREATE INDEX IX_Department_ParentID ON U_Department(ParentID);
CREATE INDEX IX_Personnel_LoginName ON U_Personnel(LoginName);
CREATE INDEX IX_Personnel_DepartmentID ON U_Personnel(DepartmentID);
CREATE INDEX IX_FieldInfo_Table ON S_FieldInfo(TableName, FieldName);
CREATE INDEX IX_TableInfo_Table ON S_TableInfo(TableName);
CREATE INDEX IX_Relation_Master ON S_TableRelationInfo(Master);
CREATE INDEX IX_TreeView_ParentID ON S_TreeView(ParentID);
CREATE INDEX IX_CustomizeData_ByUser ON S_CustomizeData(ByUser);
CREATE INDEX IX_OptionInfo_Person ON S_OptionInfo(PersonnelID, Relation);
CREATE INDEX IX_Analysis_ParentID ON S_Analysis(ParentID);
CREATE INDEX IX_Province_CountryID ON S_Province(CountryID);
CREATE INDEX IX_City_ProvinceID ON S_City(ProvinceID);
)";

// Belongs to step 1. Step 2 drops U_SMS, and both indexes on that table go with it; it then makes
// IX_SMS_CreateDate anew and adds IX_SMS_Folder, while IX_SMS_State is not made again. The index
// on S_OptionInfo stays.
const char *kSmsIndexes = R"(
CREATE INDEX IX_SMS_State ON U_SMS(State, Timing);
CREATE INDEX IX_SMS_CreateDate ON U_SMS(CreateDate);
CREATE INDEX IX_SmsOption_Person ON S_OptionInfo(PersonnelID, Relation);
)";

// The send result is text, and a batch of a hundred numbers is longer than a short
// text: the message table is rebuilt with both as text columns, rows kept. The
// folder lists and the sender read by (Closed, TypeID, AccountID, ID).
const char *kSmsStep2 = R"(
CREATE TABLE [U_SMS_2] ([ID] INTEGER PRIMARY KEY, [AccountID] INTEGER, [TypeID] INTEGER,
  [GUID] VARCHAR(255) COLLATE NOCASE, [Mobile] LONGTEXT COLLATE NOCASE, [Message] LONGTEXT COLLATE NOCASE,
  [CreateDate] DATETIME, [Timing] DATETIME, [State] VARCHAR(255) COLLATE NOCASE, [Closed] YESNO DEFAULT 0);
INSERT INTO [U_SMS_2] (ID, AccountID, TypeID, GUID, Mobile, Message, CreateDate, Timing, State, Closed)
  SELECT ID, AccountID, TypeID, GUID, Mobile, Message, CreateDate, Timing, CAST(State AS TEXT), Closed FROM U_SMS;
DROP TABLE U_SMS;
ALTER TABLE [U_SMS_2] RENAME TO U_SMS;
CREATE INDEX IX_SMS_CreateDate ON U_SMS(CreateDate);
CREATE INDEX IX_SMS_Folder ON U_SMS(Closed, TypeID, AccountID, ID)
)";

} // namespace

// The step that creates the tables must stay first, because StudioFileCheck::baseTables reads only
// the front one. A text may hold several statements, so it has to be run as a script. Step 7 names
// the custom collation, with arg filling in both %1 marks; its CREATE INDEX fails on a connection
// where that collation is not registered. It drops IX_Member_Closed_Name first because step 2 has
// already used the name. Step 6 leaves Remark NULL in existing photo rows.
SchemaDefinition studioMainSchema()
{
    SchemaDefinition s;
    s.name = QStringLiteral("Tykeshot");
    s.migrations.push_back({1, createTables(kMainTables) + QString::fromLatin1(kMainIndexes)});
    // The member list sorted by name reads its first screen from this index
    // instead of sorting every open member first.
    s.migrations.push_back({2, QStringLiteral("CREATE INDEX IX_Member_Closed_Name ON U_Member(Closed, Name)")});
    // The product picker and the order and exchange lines find a product by the
    // code or bar code typed or scanned at the desk.
    s.migrations.push_back({3, QStringLiteral("CREATE INDEX IX_Product_Code ON U_Product(Code);\n"
                                              "CREATE INDEX IX_Product_BarCode ON U_Product(BarCode)")});
    // Vouchers find their member by name, code, mobile or card number; without an
    // index on the code every look-up would read all members.
    s.migrations.push_back({4, QStringLiteral("CREATE INDEX IX_Member_Code ON U_Member(Code)")});
    // Today's reminders look every stage date up by range.
    s.migrations.push_back({5, QStringLiteral("CREATE INDEX IX_SaleD_SelectDate ON U_SaleD(SelectDate);"
                                              "CREATE INDEX IX_SaleD_DesignDate ON U_SaleD(DesignDate);"
                                              "CREATE INDEX IX_SaleD_PublishedDate ON U_SaleD(PublishedDate);"
                                              "CREATE INDEX IX_SaleD_GetDate ON U_SaleD(GetDate)")});
    // A photo of an order carries the remark typed beside it in the photo grids.
    s.migrations.push_back({6, QStringLiteral("ALTER TABLE U_Photo ADD COLUMN Remark ") + declaredType(QStringLiteral("M"))});
    // Names are listed in pinyin order: the member list sorted by name reads that
    // order from these indexes (all members, or the open ones), ties in ID order.
    // Standard SQLite tools still read every row without the collation;
    // writing this table needs it (README).
    s.migrations.push_back({7, QStringLiteral("DROP INDEX IF EXISTS IX_Member_Closed_Name;"
                                              "CREATE INDEX IX_Member_Closed_Name ON U_Member(Closed, Name COLLATE %1);"
                                              "CREATE INDEX IX_Member_NameOrder ON U_Member(Name COLLATE %1)")
                                   .arg(QLatin1String(collation::kName))});
    // The booking calendar and the order editor look a photographer's reservations
    // up around a time.
    s.migrations.push_back({9, QStringLiteral("CREATE INDEX IX_SaleD_Camerist_ReserveDate ON U_SaleD(CameristID, ReserveDate)")});
    return s;
}

SchemaDefinition studioSmsSchema()
{
    SchemaDefinition s;
    s.name = QStringLiteral("Sindle");
    s.migrations.push_back({1, createTables(kSmsTables) + QString::fromLatin1(kSmsIndexes)});
    // SQLite cannot change a column's type in place, hence the copy. The order matters: rows are
    // copied with their IDs before the old table goes, the rename waits until the name U_SMS is
    // free, and IX_SMS_CreateDate can be created only once the old index of that name is gone with
    // its table. The cast turns a State of 1 into the text '1' and leaves NULL as NULL.
    s.migrations.push_back({2, QString::fromLatin1(kSmsStep2)});
    return s;
}

std::vector<SchemaColumn> studioMainColumns()
{
    std::vector<SchemaColumn> out = columnsOf(kMainTables);
    // Columns added by later steps.
    out.push_back({QStringLiteral("U_Photo"), QStringLiteral("Remark"), QStringLiteral("M")});
    // Remark comes last, away from the other U_Photo columns, so callers cannot count on a table's
    // columns lying together.
    return out;
}
std::vector<SchemaColumn> studioSmsColumns()
{
    // As the latest step left them.
    std::vector<SchemaColumn> cols = columnsOf(kSmsTables);
    // Only kinds change, not the number or order of entries, since step 2 keeps the same columns.
    // State becomes T for its VARCHAR(255) and Mobile M for its LONGTEXT.
    for (SchemaColumn &c : cols) {
        if (c.table == QLatin1String("U_SMS") && c.column == QLatin1String("State"))
            c.kind = QStringLiteral("T");
        if (c.table == QLatin1String("U_SMS") && c.column == QLatin1String("Mobile"))
            c.kind = QStringLiteral("M");
    }
    return cols;
}

} // namespace tyke
