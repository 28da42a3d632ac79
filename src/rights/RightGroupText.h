// Reading the texts of the right groups: operation lists and comma-framed id lists.
#pragma once
#include <QList>
#include <QString>

namespace tyke {

class RightGroupText {
public:
    // ",0,1,7,50," -> 0, 1, 7 (sorted): a number counts once its closing comma is
    // reached after the outer commas are stripped, so the closing 50 never does.
    static QList<int> ParseOperations(const QString &workGroup);
    // ",7,13," -> 7, 13. A text that is not a comma-framed list of integers reads as empty.
    static QList<qint64> ParseIdList(const QString &framed);
    // 7, 13 -> ",7,13,"; empty -> "".
    static QString FrameIds(const QList<qint64> &ids);
    // 7, 13 -> "7,13" for an IN list.
    static QString JoinIds(const QList<qint64> &ids);
};

} // namespace tyke
