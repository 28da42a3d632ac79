// The lines a receipt's remark collects while the member's card is edited on it:
// one line per changed value, holding its latest value, none for a value put back.
#pragma once
#include <QString>

namespace tyke {

class CardChangeLog {
public:
    // The remark after a card edit was left: the earlier line for this caption is
    // dropped, and "修改<caption>为<shown>" is added when the value differs from the
    // one loaded. Only lines the log itself wrote are dropped, so a caption that is
    // part of another ("信用额度" in "可用信用额度") or the person's own words stay.
    static QString logged(const QString &remark, const QString &caption, bool changed, const QString &shown);
    // The same for the card-in-use box: "启用会员卡" or "停用会员卡" when it differs
    // from the loaded state.
    static QString loggedUse(const QString &remark, bool changed, bool inUse);

    // The line written for a value and how the log recognises its lines.
    static QString lineFor(const QString &caption, const QString &shown);
    static QString prefixFor(const QString &caption);
};

} // namespace tyke
