// Upper-case pinyin initials of Chinese text (PYCode), on ICU's Han-Latin transliterator.
#pragma once
#include <QString>

namespace tyke {
// Each Chinese character becomes the first letter of its pinyin, upper case;
// every other character is kept as it is ("张三a1" -> "ZSa1").
QString PinyinInitials(const QString &text);
} // namespace tyke
