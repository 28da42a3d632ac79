/*
 * Turns the reminder kinds and the user's options into SQL. buildNodes walks the fixed list from
 * kinds(), reads a number of days for each kind through the option callback, and joins a column
 * list, a FROM part and a date window into one statement per node. gridQuery later cuts such a
 * statement apart again for the grid, so both sides depend on the same "SELECT ... FROM ..."
 * shape. Nothing here touches the database; field names, options and today's date come in from the
 * caller.
 */
#include "reminders/RemindToday.h"

#include "resources/StringTable.h"

namespace tyke {

namespace {
QString s(const QString &key) { return Str(QStringLiteral("Remind/") + key); }

// Year, month, day order between # signs, for example #2024-05-01#, so the literal does not depend
// on regional date settings.
QString dateLiteral(const QDate &d) { return QLatin1Char('#') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#'); }
// Quoted text such as '05-01'. The zero padding makes text order equal calendar order within a
// year, which the birthday window relies on.
QString monthDay(const QDate &d) { return QLatin1Char('\'') + d.toString(QStringLiteral("MM-dd")) + QLatin1Char('\''); }

// The order here is the order of the result columns for the member kinds.
const QStringList kMemberColumns{
    QStringLiteral("Name"), QStringLiteral("ChildName"), QStringLiteral("PetName"), QStringLiteral("Personnel"),
    QStringLiteral("Sex"), QStringLiteral("Birthday"), QStringLiteral("LunarBirthday"), QStringLiteral("Horoscope"),
    QStringLiteral("Mobile"), QStringLiteral("Tel"), QStringLiteral("Address"), QStringLiteral("ZIP"),
    QStringLiteral("Email"), QStringLiteral("VIPType"), QStringLiteral("VIPNO")};
} // namespace

// The position in this list is stored in RemindNode::kind and used to find the kind again, so the
// order is both the order of the tree and the link between a node and its kind.
const QList<RemindKind> &RemindToday::kinds()
{
    using W = RemindKind::Window;
    // The date column is qualified here because it goes into conditions as it stands; the stage
    // columns stay bare, since columnList adds their table.
    auto sale = [](const char *key, const char *caption, const char *date, QStringList stage) {
        return RemindKind{QString::fromLatin1(key), QString::fromLatin1(caption), QStringLiteral("U_Sale"), W::StageDate,
                          QStringLiteral("U_SaleD.") + QString::fromLatin1(date), 0, std::move(stage)};
    };
    auto age = [](const char *key, const char *caption, int days) {
        return RemindKind{QString::fromLatin1(key), QString::fromLatin1(caption), QStringLiteral("U_Member"), W::Age,
                          QStringLiteral("Birthday"), days, {}};
    };
    // Built on the first call and kept for the life of the program, so references to its entries
    // stay valid.
    static const QList<RemindKind> list{
        {QStringLiteral("DefaultBirthdayRemind"), QStringLiteral("Birthday"), QStringLiteral("U_Member"), W::Birthday,
         QStringLiteral("Birthday"), 0, {}},
        sale("DefaultReserveDateRemind", "Reserve", "ReserveDate", {"Operator", "Camerist", "ReserveDate"}),
        sale("DefaultTakeDateRemind", "Take", "TakeDate", {"Operator", "Camerist", "TakeDate"}),
        sale("DefaultSelectDateRemind", "Select", "SelectDate", {"Operator", "Selection", "Camerist", "SelectDate"}),
        sale("DefaultDesignDateRemind", "Design", "DesignDate", {"Operator", "Designer", "DesignDate"}),
        sale("DefaultPublishedDateRemind", "Published", "PublishedDate", {"PublishedDate"}),
        sale("DefaultGetDateRemind", "Get", "GetDate", {"Getter", "GetDate"}),
        age("DefaultBirthday30Remind", "Age30", 30),
        age("DefaultBirthday100Remind", "Age100", 100),
        age("DefaultBirthday180Remind", "Age180", 180),
        age("DefaultBirthday270Remind", "Age270", 270),
    };
    return list;
}

// " 7 " gives 7, while "abc", "-3" and empty text give 0, which means a window of today alone.
int RemindToday::windowDays(const QString &optionText)
{
    bool ok = false;
    const int n = optionText.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// With captionKey "Birthday", 0 days shows the text under "BirthdayToday"; 7 days shows "7"
// followed directly by the text under "BirthdayAhead".
QString RemindToday::caption(const RemindKind &kind, int days)
{
    if (days <= 0)
        return s(kind.captionKey + QStringLiteral("Today"));
    return QString::number(days) + s(kind.captionKey + QStringLiteral("Ahead"));
}

// Each field is selected as Table.Field AS [display name]. A marker that already starts with a
// bracket is used unchanged, so the brackets are not doubled. The optional sources map is keyed by
// the name without brackets, as the result column is called.
QString RemindToday::columnList(const RemindKind &kind, const NameOrMarker &names, ColumnSources *sources)
{
    QStringList parts;
    auto add = [&](const QString &table, const QString &field) {
        QString alias = names(table, field);
        if (!alias.startsWith(QLatin1Char('[')))
            alias = QLatin1Char('[') + alias + QLatin1Char(']');
        parts << table + QLatin1Char('.') + field + QStringLiteral(" AS ") + alias;
        if (sources)
            sources->insert(alias.mid(1, alias.size() - 2), table + QLatin1Char('.') + field);
    };
    const QString member = QStringLiteral("U_Member");
    // Selected without an alias and not entered in sources. The member kinds use it as the row key
    // in gridQuery.
    parts << QStringLiteral("U_Member.ID");
    if (kind.table == member) {
        for (const QString &f : kMemberColumns)
            add(member, f);
    } else {
        // Order kinds list who, then the order and its amounts, then the stage's own columns, then
        // the contact details.
        for (const char *f : {"Name", "ChildName", "Sex"})
            add(member, QString::fromLatin1(f));
        for (const char *f : {"Code", "Package", "Sales", "AccountPayable", "AccountPaid"})
            add(QStringLiteral("U_Sale"), QString::fromLatin1(f));
        for (const QString &f : kind.stageColumns)
            add(QStringLiteral("U_SaleD"), f);
        for (const char *f : {"Birthday", "LunarBirthday", "Horoscope", "Mobile", "Tel", "Address", "ZIP", "Email", "VIPType", "VIPNO"})
            add(member, QString::fromLatin1(f));
        add(QStringLiteral("U_SaleD"), QStringLiteral("Remark"));
    }
    return QStringLiteral("SELECT ") + parts.join(QStringLiteral(", "));
}

// The text is joined directly behind the column list and in front of the window, so it has to
// bring its own spaces, including those around FROM that gridQuery searches for.
QString RemindToday::fromPart(const RemindKind &kind)
{
    return kind.table == QLatin1String("U_Member") ? s(QStringLiteral("MemberFrom")) : s(QStringLiteral("SaleFrom"));
}

QString RemindToday::windowCondition(const RemindKind &kind, int days, const QDate &today)
{
    const QString column = kind.dateColumn;
    switch (kind.window) {
    // The upper value is the day after the last one: from 2024-05-01 with 2 days the bounds are
    // 05-01 and 05-04, so a time of day on 3 May still lies below it.
    case RemindKind::Window::StageDate:
        // Today up to days ahead, as a range the stage date's index can serve.
        return s(QStringLiteral("DateRange")).arg(column, dateLiteral(today), dateLiteral(today.addDays(days + 1)));
    case RemindKind::Window::Age:
        // Between age and age + days days old today.
        return s(QStringLiteral("DateRange"))
            .arg(column, dateLiteral(today.addDays(-(kind.age + days))), dateLiteral(today.addDays(-kind.age + 1)));
    case RemindKind::Window::Birthday: {
        // A window this long touches every calendar day. Without this case 700 days from 1 May
        // 2022 would end at '03-31' and lose the April birthdays.
        if (days >= 365)
            return s(QStringLiteral("AnyBirthday")).arg(column);
        const QString lo = monthDay(today), hi = monthDay(today.addDays(days));
        // Month and day compared as "MM-dd": 29 February falls between 28 February and
        // 1 March in every year. A window past 31 December is the two pieces around it.
        if (today.addDays(days).year() == today.year())
            return s(QStringLiteral("BirthdayWithin")).arg(column, lo, hi);
        // From 28 December with 7 days, lo is '12-28' and hi is '01-04'; lo is greater than hi, so
        // a plain between would match nothing.
        return s(QStringLiteral("BirthdayAcrossYearEnd")).arg(column, lo, hi);
    }
    }
    return QString();
}

QList<RemindNode> RemindToday::buildNodes(const std::function<QString(const QString &key)> &option, const NameOrMarker &names,
                                          const QDate &today)
{
    QList<RemindNode> out;
    const QList<RemindKind> &all = kinds();
    for (int i = 0; i < all.size(); ++i) {
        const RemindKind &k = all[i];
        RemindNode n;
        n.kind = i;
        // The option text is read once per node; a changed option shows only after the nodes are
        // built again.
        n.days = windowDays(option(k.optionKey));
        n.caption = caption(k, n.days);
        n.table = k.table;
        n.statement = columnList(k, names) + fromPart(k) + windowCondition(k, n.days, today);
        out << n;
    }
    return out;
}

GridQuery RemindToday::gridQuery(const RemindNode &node, const QString &conditions)
{
    GridQuery q;
    // Finds the first " FROM ", which has to be the one from fromPart and not part of a column
    // alias. The 7 and 6 below are the lengths of "SELECT " and " FROM ".
    const int from = node.statement.indexOf(QStringLiteral(" FROM "));
    q.selectList = node.statement.mid(7, from - 7);
    // The conditions are appended directly to the window, so they have to continue that text by
    // themselves, leading space included.
    q.source = node.statement.mid(from + 6) + conditions;
    if (node.table == QLatin1String("U_Member")) {
        q.order = QStringLiteral("U_Member.ID");
        q.keyExpression = QStringLiteral("U_Member.ID");
        q.keyField = QStringLiteral("ID");
    } else {
        // One row per matching shoot of an order: no unique key among the columns.
        q.order = RemindToday::kinds().value(node.kind).dateColumn + QStringLiteral(", U_SaleD.ID");
        q.keyField.clear();
    }
    return q;
}

} // namespace tyke
