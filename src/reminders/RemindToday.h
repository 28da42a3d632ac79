// Today's reminders without their page: the eleven kinds, their captions, and the
// statement of each with its window of days, read from the options.
#pragma once
#include "framework/GridQuery.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tyke {

struct RemindKind {
    enum class Window { Birthday, StageDate, Age };
    QString optionKey;      // "DefaultBirthdayRemind"
    QString captionKey;     // string table key of the two captions ("Birthday" -> Today/Ahead)
    QString table;          // "U_Member" or "U_Sale"
    Window window = Window::Birthday;
    QString dateColumn;     // "Birthday", "U_SaleD.ReserveDate"
    int age = 0;            // days of age for the age windows
    QStringList stageColumns; // order kinds: the stage's own columns
};

// One node of the tree: what it shows and what it lists.
struct RemindNode {
    int kind = 0;
    int days = 0;
    QString caption;
    QString table;
    QString statement;   // column list + FROM part + window
};

class RemindToday {
public:
    // Display name of a field, or its "_NULL_" marker.
    using NameOrMarker = std::function<QString(const QString &table, const QString &field)>;

    static const QList<RemindKind> &kinds();
    // The option's whole number; missing, unreadable or negative text is 0.
    static int windowDays(const QString &optionText);
    static QString caption(const RemindKind &kind, int days);

    // Result column name -> "Table.Field", for the column kinds of a list.
    using ColumnSources = QHash<QString, QString>;
    static QString columnList(const RemindKind &kind, const NameOrMarker &names, ColumnSources *sources = nullptr);
    static QString fromPart(const RemindKind &kind);
    // The window as date ranges from today (indexes serve them); the birthday window by
    // month and day, running over the year end when it has to.
    static QString windowCondition(const RemindKind &kind, int days, const QDate &today);

    // The nodes in their order, from the options (key -> text) and today's date.
    static QList<RemindNode> buildNodes(const std::function<QString(const QString &key)> &option, const NameOrMarker &names,
                                        const QDate &today);
    // The grid's query for a node with the extra conditions (page, query bar, data scope).
    static GridQuery gridQuery(const RemindNode &node, const QString &conditions);
};

} // namespace tyke
