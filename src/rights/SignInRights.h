// The sign-in steps that load the person's rights and the catalogue, in their fixed order.
#pragma once
#include <QString>
#include <functional>

namespace tyke {

class TCatalogue;
class TRightControl;

enum class SignInLoadResult {
    Loaded,
    Failed,         // a read failed: the splash shows its internal-error text
    NoVisibleTable, // the person may see no table: the hint already names the person
};

// Runs "正在初始登录人员信息...", "正在读取表信息...", "正在读取表间关系信息..." and
// "正在读取字段信息...", calling showHint with each text before its step; stops at the first failure.
SignInLoadResult LoadRightsAndCatalogue(TRightControl &rights, TCatalogue &catalogue, qint64 personnelId,
                                        const QString &personnelName, bool useRight,
                                        const std::function<void(const QString &hint)> &showHint);

} // namespace tyke
