// Caption clean-up shared by list buttons, editor messages and dialogs.
#pragma once
#include <QString>

namespace tyke {

// The caption cut before its first "(", then before its first ":" (either width),
// then without the group marks "◆ " and "▲ ".
QString CleanCaption(const QString &caption);
// Text of a button beside a list: the action caption without its accelerator and
// marks, cut like CleanCaption.
QString ButtonCaption(const QString &actionCaption);
// Width of such a button: 4 pixels per byte of the text in the Chinese code page, plus 40.
int ButtonWidth(const QString &buttonText);

} // namespace tyke
