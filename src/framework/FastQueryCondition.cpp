/*
 * Turns a field, an operator and a typed value into an SQL fragment by filling templates from the
 * string table. LoadFields or SetFields replaces the fields and selects the first usable one;
 * chooseField then sets the value kind, the operator list and the first operator, and clears the
 * value, so a value has to be set after the field. BuildCondition picks a builder by kind, and
 * actQuery or actFilter stores or appends its result. Operators are known by their position alone,
 * so the order of the texts in the string table must agree with the numbers tested here.
 */
#include "framework/FastQueryCondition.h"

#include "engine/SqlText.h"
#include "framework/QueryTemplate.h"
#include "framework/QueryValue.h"
#include "resources/StringTable.h"

namespace tyke {

namespace {

// Callers add an operator number where templates are numbered: key("Number") followed by 3 gives
// "FastQuery/Number3".
QString key(const char *name)
{
    return QStringLiteral("FastQuery/") + QLatin1String(name);
}

QString text(const char *name)
{
    return Str(key(name));
}

QString fillT(const char *name, const QStringList &args)
{
    return querytext::fill(text(name), args);
}

// Entries are neither trimmed nor dropped when blank; an empty text gives one empty entry, not an
// empty list.
QStringList splitList(const QString &s)
{
    return s.split(QLatin1Char(','));
}

// Positions in the "TextOperators" text, with the "Carriers" entries joined on behind it for
// mobile numbers. Carrier1 is 10, so the first text must hold exactly ten entries for the carriers
// to line up.
enum TextOp { ExactlyIs, IsNot, Contains, NotContains, StartsWith, NotStartsWith, EndsWith, NotEndsWith, IsEmpty, NotEmpty, Carrier1, Carrier2, Carrier3 };

} // namespace

FastQueryCondition::FastQueryCondition(Database *db, MessageHandler onMessage)
    : m_db(db), m_onMessage(std::move(onMessage))
{
}

// Several catalogue codes share one kind, yet fillOperators still tells some of them apart by
// code. A code without a case here, such as the 0 that SetFields gets from a type that is not a
// number, is treated as text.
QueryValueKind FastQueryCondition::kindOf(int fieldType)
{
    switch (fieldType) {
    case 5: return QueryValueKind::Mobile;
    case 6: case 7: return QueryValueKind::Telephone;
    case 10: case 20: case 21: case 22: case 23: return QueryValueKind::ValueList;
    case 12: case 13: case 14: case 15: return QueryValueKind::Department;
    case 16: case 17: case 24: return QueryValueKind::PersonOrCurrency;
    case 18: case 19: return QueryValueKind::SeveralPersons;
    case 26: return QueryValueKind::Date;
    case 27: return QueryValueKind::Anniversary;
    case 28: case 30: return QueryValueKind::WholeNumber;
    case 29: case 31: return QueryValueKind::Decimal;
    case 32: return QueryValueKind::YesNo;
    default: return QueryValueKind::Text;
    }
}

// When no row qualifies, m_fieldIndex stays -1 and BuildCondition gives an empty text.
void FastQueryCondition::LoadFields(const QString &table, const QList<FieldInfoRow> &catalogueRows)
{
    m_table = table;
    m_fields.clear();
    m_fieldIndex = -1;
    for (const FieldInfoRow &row : catalogueRows) {
        if (row.tableName.compare(table, Qt::CaseInsensitive) == 0 && row.isQueryable())
            m_fields.append({row.setName, row.fieldName, row.fieldType});
    }
    if (!m_fields.isEmpty())
        chooseField(0);
}

void FastQueryCondition::SetFields(const QString &displayNames, const QString &fieldNames, const QString &types)
{
    m_table.clear();
    m_fields.clear();
    m_fieldIndex = -1;
    const QStringList captions = splitList(displayNames);
    const QStringList names = splitList(fieldNames);
    const QStringList kinds = splitList(types);
    // The shortest list decides: three captions and three names with two types offer two fields.
    // Entries are paired by position, so a comma inside a caption would shift the ones after it.
    const qsizetype n = std::min({captions.size(), names.size(), kinds.size()});
    for (qsizetype i = 0; i < n; ++i) {
        if (names.at(i).trimmed().isEmpty())
            continue;
        m_fields.append({captions.at(i), names.at(i).trimmed(), kinds.at(i).trimmed().toInt()});
    }
    if (!m_fields.isEmpty())
        chooseField(0);
}

// SetFields empties m_table, which leaves its fields bare; after LoadFields a field F of table T
// becomes "T.F".
QString FastQueryCondition::qualified(const QString &field) const
{
    return m_table.isEmpty() ? field : m_table + QLatin1Char('.') + field;
}

// Fills out from the cached rows of this statement, reading them on first use. The cache holds the
// plain rows without prefix or "All" entry, because the personnel statement serves both the
// single-person fields and the several-persons fields, which decorate it differently. A failed
// read is not cached, so the next call tries again, and out is left untouched.
bool FastQueryCondition::loadValueList(const QString &sql, const QString &shownColumn, const QString &idColumn,
                                       const QString &namePrefix, bool withAll, ValueList &out)
{
    auto cached = m_lists.constFind(sql);
    if (cached == m_lists.constEnd()) {
        ResultSet rs;
        if (!m_db) {
            if (m_onMessage)
                m_onMessage(messages::kReadFailed);
            return false;
        }
        if (!m_db->OpenQuery(sql, rs))
            return false;
        ValueList raw;
        for (int r = 0; r < rs.rowCount(); ++r) {
            raw.names << rs.text(r, shownColumn);
            // An empty id is stored when there is no id column, which keeps names and ids the same
            // length.
            raw.ids << (idColumn.isEmpty() ? QString() : rs.text(r, idColumn));
        }
        cached = m_lists.insert(sql, raw);
    }
    out = ValueList();
    // The extra entry takes position 0, which buildValueList reads as no restriction; its id "0"
    // keeps both lists in step.
    if (withAll) {
        out.names << text("All");
        out.ids << QStringLiteral("0");
    }
    for (qsizetype i = 0; i < cached->names.size(); ++i) {
        out.names << namePrefix + cached->names.at(i);
        out.ids << cached->ids.at(i);
    }
    return true;
}

// Needs m_fieldIndex and m_kind to be set already: type 10 lists the distinct values of the chosen
// field itself, and the default branch goes by the kind.
void FastQueryCondition::fillOperators(int fieldType)
{
    ValueList list;
    bool ok = true;
    const QString none;
    switch (fieldType) {
    case 10: {
        const QString f = m_fields.at(m_fieldIndex).fieldName;
        ok = loadValueList(fillT("ListDistinct", {f, f, m_table, f, f}), QStringLiteral("Name"), none, none, true, list);
        break;
    }
    case 20: ok = loadValueList(text("ListCountry"), QStringLiteral("Country"), none, none, true, list); break;
    case 21: ok = loadValueList(text("ListProvince"), QStringLiteral("Province"), none, none, true, list); break;
    case 22: ok = loadValueList(text("ListCity"), QStringLiteral("City"), none, none, true, list); break;
    case 23:
        // This list comes without an "All" entry from loadValueList, but its first position still
        // means no condition in buildValueList.
        list.names = splitList(text("Sexes"));
        break;
    case 24:
        ok = loadValueList(text("ListMoney"), QStringLiteral("Name"), QStringLiteral("ID"), none, true, list);
        break;
    case 12: case 13: case 14: case 15:
        ok = loadValueList(text("ListDepartment"), QStringLiteral("Name"), QStringLiteral("ID"), none, true, list);
        break;
    case 16: case 17:
        ok = loadValueList(text("ListPersonnel"), QStringLiteral("Name"), QStringLiteral("ID"), none, true, list);
        break;
    case 18: case 19:
        // No "All" entry here, so position 0 is already a person and buildValueList must not skip
        // it.
        ok = loadValueList(text("ListPersonnel"), QStringLiteral("Name"), QStringLiteral("ID"), text("Include"), false, list);
        break;
    default:
        switch (m_kind) {
        case QueryValueKind::Mobile:
            // Joining the lists in this order puts the carriers at positions 10 to 12, where
            // buildText expects them.
            list.names = splitList(text("TextOperators")) + splitList(text("Carriers"));
            break;
        case QueryValueKind::WholeNumber:
        case QueryValueKind::Decimal:
            list.names = splitList(text("NumberOperators"));
            break;
        case QueryValueKind::Date:
            list.names = splitList(text("DateOperators"));
            break;
        case QueryValueKind::Anniversary:
            list.names = splitList(text("AnniversaryOperators"));
            break;
        case QueryValueKind::YesNo:
            list.names = QStringList{text("Yes"), text("No")};
            break;
        default:
            list.names = splitList(text("TextOperators"));
            break;
        }
    }
    // A list that cannot be read leaves the previous entries in the box.
    if (!ok)
        return;
    // Names and ids are replaced together, since buildValueList looks up both with the same
    // operator index.
    m_operators = list.names;
    m_ids = list.ids;
}

// An index out of range changes nothing. Otherwise the index and kind are set before
// fillOperators, which reads both, and the operator is chosen last, when the new list is in place.
void FastQueryCondition::chooseField(int index)
{
    if (index < 0 || index >= m_fields.size())
        return;
    m_fieldIndex = index;
    const int type = m_fields.at(index).fieldType;
    m_kind = kindOf(type);
    fillOperators(type);
    m_value.clear();
    chooseOperator(m_operators.isEmpty() ? -1 : 0);
}

void FastQueryCondition::chooseOperator(int index)
{
    // An index outside the list becomes -1, for which BuildCondition gives no condition.
    m_operatorIndex = (index >= 0 && index < m_operators.size()) ? index : -1;
    if (!valueEditable())
        m_value.clear();
}

bool FastQueryCondition::valueEditable() const
{
    const int op = m_operatorIndex;
    if (m_fieldIndex < 0 || op < 0)
        return false;
    switch (m_kind) {
    case QueryValueKind::Text:
    case QueryValueKind::Mobile:
    case QueryValueKind::Telephone:
        // Operators from IsEmpty onwards, the carriers included, need no typed value.
        return op < IsEmpty;
    case QueryValueKind::WholeNumber:
    case QueryValueKind::Decimal:
        return true;
    case QueryValueKind::Date:
        // Operators 3 to 8 take a date and 23 to 33 a count; buildDate splits them at the same
        // limits, so change both together.
        return (op >= 3 && op <= 8) || (op >= 23 && op <= 33);
    case QueryValueKind::Anniversary:
        // Operator 5 takes a date, 6 a month, 7 a day and 12 to 22 a count, as buildAnniversary
        // reads them.
        return (op >= 5 && op <= 7) || (op >= 12 && op <= 22);
    default:
        return false;
    }
}

QString FastQueryCondition::valueMask() const
{
    if (!valueEditable())
        return QString();
    const int op = m_operatorIndex;
    switch (m_kind) {
    case QueryValueKind::Mobile: return text("MaskMobile");
    case QueryValueKind::Telephone: return text("MaskTelephone");
    // Operator 6 is the range, typed as two numbers with a slash between them, so it needs a mask
    // of its own.
    case QueryValueKind::WholeNumber: return text(op == 6 ? "MaskWholeRange" : "MaskWhole");
    case QueryValueKind::Decimal: return text(op == 6 ? "MaskDecimalRange" : "MaskDecimal");
    // Since valueEditable has let the operator through, anything above 8 is one of 23 to 33 and
    // takes a count.
    case QueryValueKind::Date: return text(op <= 8 ? "MaskDate" : "MaskCount");
    case QueryValueKind::Anniversary:
        if (op == 5)
            return text("MaskDate");
        if (op == 6)
            return text("MaskMonth");
        if (op == 7)
            return text("MaskDay");
        return text("MaskCount");
    default: return text("MaskText");
    }
}

// Returns the empty text so that a builder can refuse and leave in one statement; m_refused is
// what sets this apart from a choice that simply gives no condition.
QString FastQueryCondition::refuse(const QString &messageKey)
{
    m_refused = true;
    if (m_onMessage)
        m_onMessage(Str(messageKey));
    return QString();
}

QString FastQueryCondition::BuildCondition()
{
    m_refused = false;
    if (m_fieldIndex < 0 || m_operatorIndex < 0)
        return QString();
    const QString v = m_value.trimmed();
    // A blank value where one is expected means no condition and is not a refusal, so no message
    // appears.
    if (valueEditable() && v.isEmpty())
        return QString();
    const QString f = qualified(m_fields.at(m_fieldIndex).fieldName);
    switch (m_kind) {
    case QueryValueKind::Text:
    case QueryValueKind::Mobile:
    case QueryValueKind::Telephone:
        return buildText(f, v);
    case QueryValueKind::WholeNumber:
    case QueryValueKind::Decimal:
        return buildNumber(f, v);
    case QueryValueKind::Date:
        return buildDate(f, v);
    case QueryValueKind::Anniversary:
        return buildAnniversary(f, v);
    default:
        return buildValueList(f);
    }
}

// The templates take the field twice, hence the repeated f. The position of the percent sign makes
// the match: for "ab", Contains looks for "%ab%", StartsWith for "ab%" and EndsWith for "%ab".
QString FastQueryCondition::buildText(const QString &f, const QString &v)
{
    const QString pct = QStringLiteral("%");
    switch (m_operatorIndex) {
    case ExactlyIs: return fillT("TextEqual", {f, f, sql::quote(v)});
    case IsNot: return fillT("TextNotEqual", {f, f, sql::quote(v)});
    case Contains: return fillT("TextLike", {f, f, sql::quote(pct + v + pct)});
    case NotContains: return fillT("TextNotLike", {f, f, sql::quote(pct + v + pct)});
    case StartsWith: return fillT("TextLike", {f, f, sql::quote(v + pct)});
    case NotStartsWith: return fillT("TextNotLike", {f, f, sql::quote(v + pct)});
    case EndsWith: return fillT("TextLike", {f, f, sql::quote(pct + v)});
    case NotEndsWith: return fillT("TextNotLike", {f, f, sql::quote(pct + v)});
    case IsEmpty: return fillT("TextEmpty", {f, f});
    case NotEmpty: return fillT("TextNotEmpty", {f, f});
    default: break;
    }
    // Positions 0 to 9 have returned above, so what remains for a mobile field is 10 to 12, and
    // subtracting Carrier1 gives a valid index 0 to 2 into groups.
    if (m_kind != QueryValueKind::Mobile || m_operatorIndex > Carrier3)
        return QString();
    static const char *const groups[] = {"CarrierMobile", "CarrierUnicom", "CarrierTelecom"};
    const QStringList prefixes = splitList(text(groups[m_operatorIndex - Carrier1]));
    QStringList terms;
    // Numbers may be stored with a leading 0, so the prefixes are tried both ways: p and q give
    // the four terms p, q, 0p and 0q.
    for (const QString &lead : {QString(), QStringLiteral("0")})
        for (const QString &p : prefixes)
            terms << fillT("CarrierTerm", {f, lead + p});
    // The brackets hold the OR terms together behind the AND, and the closing space lets actFilter
    // append another fragment.
    return QStringLiteral("AND (") + terms.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
}

QString FastQueryCondition::buildNumber(const QString &f, QString v)
{
    const bool whole = m_kind == QueryValueKind::WholeNumber;
    // Every number goes into the text unquoted, so it is checked here and not only by the mask.
    auto checked = [whole](const QString &n) -> std::optional<QString> {
        if (whole)
            return queryvalue::isWholeNumber(n) ? std::optional<QString>(n) : std::nullopt;
        return queryvalue::decimal(n);
    };
    const int op = m_operatorIndex;
    if (op == 6) {
        const qsizetype slash = v.indexOf(QLatin1Char('/'));
        // There must be one slash with text on both sides: "10/20" passes, while "1020", "/20",
        // "10/" and "1/2/3" are refused.
        if (slash <= 0 || slash == v.size() - 1 || v.indexOf(QLatin1Char('/'), slash + 1) >= 0)
            return refuse(key("BadCondition"));
        const auto low = checked(v.left(slash).trimmed());
        const auto high = checked(v.mid(slash + 1).trimmed());
        if (!low || !high)
            return refuse(key("BadCondition"));
        return fillT("Number6", {f, *low, *high});
    }
    // Checked before the template key is put together, so that just Number0 to Number5 are looked
    // up below.
    if (op < 0 || op > 5)
        return QString();
    const auto n = checked(v);
    if (!n)
        return refuse(key("BadCondition"));
    return querytext::fill(Str(key("Number") + QString::number(op)), {f, *n});
}

QString FastQueryCondition::buildDate(const QString &f, const QString &v)
{
    const int op = m_operatorIndex;
    const QString tmpl = Str(key("Date") + QString::number(op));
    if (op >= 3 && op <= 8) {
        const auto d = queryvalue::date(v);
        if (!d)
            return refuse(key("BadDate"));
        // The literal is written from the parsed date, not from the typed text.
        return querytext::fill(tmpl, {f, queryvalue::dateLiteral(*d)});
    }
    if (op >= 23 && op <= 33) {
        // The count goes into the statement without quotes, so it has to be checked first.
        if (!queryvalue::isCount(v))
            return refuse(key("BadCondition"));
        // The templates of operators 23 to 25 use the count twice, the later ones once.
        return querytext::fill(tmpl, op <= 25 ? QStringList{f, v, v} : QStringList{f, v});
    }
    if (op < 0 || op > 33)
        return QString();
    return querytext::fill(tmpl, {f});
}

// Birthdays are compared without their year, so most operators become a window between two
// month-days or two months. The small lambdas return SQL text, not values: the database works out
// the ends when the query runs.
QString FastQueryCondition::buildAnniversary(const QString &f, const QString &v)
{
    const int op = m_operatorIndex;
    const QString weekday = QStringLiteral("WEEKDAY(NOW())");
    auto day = [](const QString &x) { return fillT("AnniversaryDay", {x}); };
    auto shift = [](const QString &k) { return fillT("AnniversaryShift", {k}); };
    auto nowMinus = [](const QString &n) { return fillT("AnniversaryNowMinus", {n}); };
    auto nowPlus = [](const QString &n) { return fillT("AnniversaryNowPlus", {n}); };
    auto month = [](const QString &x) { return fillT("AnniversaryMonth", {x}); };
    auto monthShift = [](const QString &k) { return fillT("AnniversaryMonthShift", {k}); };
    // A window of month-days (or months) that may run over the year end: then it is
    // the two pieces up to the end and from the start of the year.
    auto window = [](const QString &x, const QString &lo, const QString &hi) {
        // The arguments follow the two branches of the template: lo, hi, x, lo, hi for a window
        // inside the year, then lo, hi, x, lo, x, hi for one across its end. From 28 December to 3
        // January, 30 December is found by the lo test and 2 January by the hi test.
        return fillT("AnniversaryWindow", {lo, hi, x, lo, hi, lo, hi, x, lo, x, hi});
    };
    auto counted = [](const QString &n) { return fillT("AnniversaryCounted", {n}); };
    const QString a = day(f);

    switch (op) {
    case 0: return fillT("Anniversary0", {f, f});
    case 1: case 2: case 4: case 9: case 11:
        return querytext::fill(Str(key("Anniversary") + QString::number(op)), {f});
    // WEEKDAY counts from Sunday as 1. On a Wednesday it gives 4, so the offsets are 2 - 4 = -2
    // and 8 - 4 = 4, from Monday to Sunday.
    case 3: return window(a, shift(QStringLiteral("2 - ") + weekday), shift(QStringLiteral("8 - ") + weekday));
    // The same week moved back by 7: on a Wednesday the offsets are -9 and -3.
    case 8: return window(a, shift(QStringLiteral("-5 - ") + weekday), shift(QStringLiteral("1 - ") + weekday));
    // The same week moved ahead by 7: on a Wednesday the offsets are 5 and 11.
    case 10: return window(a, shift(QStringLiteral("9 - ") + weekday), shift(QStringLiteral("15 - ") + weekday));
    case 5: {
        const auto d = queryvalue::date(v);
        if (!d)
            return refuse(key("BadDate"));
        return fillT("Anniversary5", {f, queryvalue::dateLiteral(*d)});
    }
    case 6:
        if (!queryvalue::isMonth(v))
            return refuse(key("BadCondition"));
        return fillT("Anniversary6", {f, v});
    case 7:
        if (!queryvalue::isDay(v))
            return refuse(key("BadCondition"));
        return fillT("Anniversary7", {f, v});
    default: break;
    }
    if (op < 12 || op > 22)
        return QString();
    // Operators 12 to 22 join the count into SQL expressions as it stands, so nothing but a count
    // may get past here.
    if (!queryvalue::isCount(v))
        return refuse(key("BadCondition"));
    const QString n = v;
    const QString sevenN = QStringLiteral("7 * ") + n;
    // A window as long as a year or longer holds every birthday; written as a window,
    // its ends would meet somewhere inside the year and cut it short.
    const qint64 count = n.size() > 9 ? Q_INT64_C(999999999) : n.toLongLong();
    // The limits follow from the window's length: 183 days either way make 367 days, 26 weeks
    // either way plus this one make 53 weeks, and 6 months either way make 13 months. One-sided
    // windows need 366 days, 53 weeks or 12 months. Texts longer than nine digits were replaced by
    // a large number, because toLongLong gives 0 on overflow and would miss these limits.
    const bool wholeYear = (op == 12 && count >= 183) || (op == 13 && count >= 26) || (op == 14 && count >= 6)
                           || ((op == 15 || op == 18) && count >= 366) || ((op == 16 || op == 19) && count >= 53)
                           || ((op == 17 || op == 20) && count >= 12);
    if (wholeYear)
        return fillT("AnniversaryAnyDay", {f});
    switch (op) {
    // No guard for 0 is needed here: both ends are then today, which is a proper window of one
    // day.
    case 12: return window(a, nowMinus(n), nowPlus(n));
    // With n = 1 on a Wednesday the offsets are 2 - 7 - 4 = -9 and 8 + 7 - 4 = 11: last week, this
    // week and next week.
    case 13: return window(a, shift(QStringLiteral("2 - ") + sevenN + QStringLiteral(" - ") + weekday),
                           shift(QStringLiteral("8 + ") + sevenN + QStringLiteral(" - ") + weekday));
    case 14: return window(month(f), monthShift(QStringLiteral("-") + n), monthShift(n));
    // Starts at 1 to leave today out. With n = 0 the ends would be 1 and 0, the reversed case that
    // counted has to stop.
    case 15: return counted(n) + window(a, nowPlus(QStringLiteral("1")), nowPlus(n));
    // Starts with the Monday after this week: n = 1 on a Wednesday gives the offsets 5 to 11,
    // which is next week alone.
    case 16: return counted(n) + window(a, shift(QStringLiteral("9 - ") + weekday),
                                        shift(QStringLiteral("8 + ") + sevenN + QStringLiteral(" - ") + weekday));
    // N = 0 is no window at all; unguarded, the reversed ends would read as a window over the year end.
    case 17: return counted(n) + window(month(f), monthShift(QStringLiteral("1")), monthShift(n));
    case 18: return counted(n) + window(a, nowMinus(n), nowMinus(QStringLiteral("1")));
    // Ends on the Sunday before this week: n = 1 on a Wednesday gives -9 to -3, which is last week
    // alone.
    case 19: return counted(n) + window(a, shift(QStringLiteral("2 - ") + sevenN + QStringLiteral(" - ") + weekday),
                                        shift(QStringLiteral("1 - ") + weekday));
    case 20: return counted(n) + window(month(f), monthShift(QStringLiteral("-") + n), monthShift(QStringLiteral("-1")));
    case 21: return fillT("Anniversary21", {f, n});
    case 22: return fillT("Anniversary22", {f, n});
    default: return QString();
    }
}

QString FastQueryCondition::buildValueList(const QString &f)
{
    const int op = m_operatorIndex;
    switch (m_kind) {
    case QueryValueKind::ValueList:
        // Position 0 is the entry for no restriction; the other entries are compared by their
        // shown text.
        if (op == 0)
            return QString();
        return fillT("ListEqual", {f, f, sql::quote(m_operators.at(op))});
    case QueryValueKind::PersonOrCurrency:
    case QueryValueKind::Department: {
        if (op == 0)
            return QString();
        const QString id = op < m_ids.size() ? m_ids.at(op) : QString();
        if (!queryvalue::isCount(id))
            return refuse(key("BadCondition"));
        // The condition tests the id column beside the field, named by adding "ID": field F of
        // table T is tested as T.FID. The id is written unquoted, hence the check above.
        return fillT("IdEqual", {f + QStringLiteral("ID"), id});
    }
    case QueryValueKind::SeveralPersons: {
        const QString id = op < m_ids.size() ? m_ids.at(op) : QString();
        if (!queryvalue::isCount(id))
            return refuse(key("BadCondition"));
        const QString ids = f + QStringLiteral("IDs");
        // The commas on both sides keep id 12 from matching 112 or 120 in the stored list.
        return fillT("IdsLike", {ids, ids, sql::quote(QStringLiteral("%,") + id + QStringLiteral(",%"))});
    }
    case QueryValueKind::YesNo:
        // Position 0 is Yes because fillOperators lists Yes before No.
        return fillT(op == 0 ? "FlagYes" : "FlagNo", {f});
    default:
        return QString();
    }
}

// A refused value also empties the stored condition; lastRefused tells the two cases apart.
void FastQueryCondition::actQuery()
{
    m_condition = BuildCondition();
}

// Fragments start with AND and end with a space, so they can be joined directly. A blank or
// refused value adds nothing and keeps the earlier condition.
void FastQueryCondition::actFilter()
{
    m_condition += BuildCondition();
}

void FastQueryCondition::actClear()
{
    m_value.clear();
    m_condition.clear();
}

// Takes the first field whose name matches. The result says that the field was found, not that the
// value was accepted.
bool FastQueryCondition::PresetQuery(const QString &fieldName, int operatorIndex, const QString &value)
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).fieldName.compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        chooseField(i);
        chooseOperator(operatorIndex);
        // Set after the two calls above, because chooseField clears the value.
        m_value = value;
        actQuery();
        return true;
    }
    return false;
}

} // namespace tyke
