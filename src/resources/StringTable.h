// The string table: user-visible texts and SQL templates by name.
#pragma once
#include <QString>

namespace tyke {
// The text stored under key (section "Text" unless "Section/Key" is given); the key itself when missing.
QString Str(const QString &key);
} // namespace tyke
