// The member's follow-up dates that contacts maintain: the first and the latest
// contact date and the next planned contact.
#pragma once
#include <QDate>
#include <QString>

namespace tyke {

class Connection;

// A contact on touchTime: FirstTouchDate moves back and LatestTouchDate forward,
// each only when the date lies outside them (conditional updates, so a contact
// recorded elsewhere meanwhile is never undone). " GO " batch.
QString touchDatesWidenSql(qint64 memberId, const QDate &touchTime);
// After a contact's date was corrected or a contact deleted: both dates from the
// member's remaining contacts (NULL when none is left).
QString touchDatesRecomputeSql(qint64 memberId);
// The next planned contact (invalid date: none).
QString nextTouchDateSql(qint64 memberId, const QDate &next);
// The member's next planned contact as stored.
QString nextTouchDateReadSql(qint64 memberId);

} // namespace tyke
