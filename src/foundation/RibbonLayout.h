// What the ribbon holds: every action with its caption, tab, group, work right
// and icon, and the rules that decide which of them a person sees.
#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

namespace tyke {

enum class VisibilityRule {
    Always,
    Never,        // the extra analysis actions: present, never shown
    RightsOnly,   // actRight: only while rights are enforced
    CheckList,    // any of the first five review flags
    RecycleList,  // "CloseData"
    GridView,     // "ModField"
    Code,         // "UseCode"
};

struct RibbonActionDef {
    const char *name;     // actMemberList
    const char *tab;      // string key in [Ribbon]
    const char *group;    // string key in [Ribbon]
    int right;            // work right; 0 none
    VisibilityRule rule;
    const char *symbol;   // what the icon shows
    int hue;
    bool countsForGroup;  // whether it keeps its group visible
};

struct RibbonGroupDef {
    QString key;     // GroupMember
    QString tabKey;  // TabCommon
};

// The person's rights as the ribbon asks them.
struct RibbonRights {
    bool useRight = false;
    std::function<bool(int operation)> hasOperation;
    std::function<bool(const QString &table, int kind)> hasTableRight; // kind 0 = new
};

// The options the ribbon's visibility depends on.
struct RibbonFlags {
    bool anyReviewFlag = false; // InspectMember .. InspectSale
    bool closeData = false;
    bool modField = false;
    bool useCode = false;
};

class RibbonLayout {
public:
    static const QList<RibbonActionDef> &actions();
    static const RibbonActionDef *find(const QString &name);
    // Position of the action in the table (its image index); -1 when unknown.
    static int imageIndex(const QString &name);
    // Tabs and their groups in ribbon order.
    static QStringList tabs();
    static QStringList groups(const QString &tabKey);
    static QStringList groupActions(const QString &groupKey);
    static QStringList quickAccess();

    // Visibility of each action for a person.
    static QSet<QString> visibleActions(const RibbonRights &rights, const RibbonFlags &flags);
    // A group is shown while one of its counting actions is; a tab while one of its groups is.
    static bool groupVisible(const QString &groupKey, const QSet<QString> &visible);
    static bool tabVisible(const QString &tabKey, const QSet<QString> &visible);
};

} // namespace tyke
