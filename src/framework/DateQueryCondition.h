// The date filter without its widgets: the seventeen period choices, the dates that
// show a period, and the condition on one date field.
#pragma once
#include "engine/Database.h"

#include <QDate>
#include <QStringList>
#include <optional>

namespace tyke {

class DateQueryCondition {
public:
    enum Period {
        All = 0, Today, Yesterday, Tomorrow, ThisWeek, ThisMonth, ThisQuarter, ThisYear,
        LastWeek, LastMonth, LastQuarter, LastYear, NextWeek, NextMonth, NextQuarter, NextYear,
        Custom = 16,
    };

    explicit DateQueryCondition(MessageHandler onMessage = {}) : m_onMessage(std::move(onMessage)) {}
    void setMessageHandler(MessageHandler h) { m_onMessage = std::move(h); }

    // The seventeen texts of the choice box.
    static QStringList periodChoices();
    // Choice selected by a page preset: 0 today, 1 this week, 2 this month, 3 this
    // quarter, 4 this year; -1 (nothing selected) for any other preset.
    static int presetChoice(int preset);
    // The dates that show a named period around today (weeks run Sunday to Saturday);
    // nothing for "<全部>", "<自定义>" and unknown choices.
    static std::optional<std::pair<QDate, QDate>> periodDates(int choice, const QDate &today);

    int choice() const { return m_choice; }
    // Selects a choice and, for a named period, shows its dates (today from serverTime).
    void FillPeriodDates(int choice, const QDate &today);
    bool datesEnabled() const { return m_choice != All; }

    const std::optional<QDate> &start() const { return m_start; }
    const std::optional<QDate> &end() const { return m_end; }
    void setStart(const std::optional<QDate> &d) { m_start = d; }
    void setEnd(const std::optional<QDate> &d) { m_end = d; }

    // The condition on the field expression ("AND (...) "), or empty. A start after
    // the end is reported and gives the empty text (startAfterEnd() then tells).
    QString BuildDateCondition(const QString &fieldExpression);
    bool startAfterEnd() const { return m_startAfterEnd; }

private:
    MessageHandler m_onMessage;
    int m_choice = -1;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    bool m_startAfterEnd = false;
};

} // namespace tyke
