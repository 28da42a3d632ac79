// The order of text: Han characters by pinyin, letters without regard to case
// (Jet compares text that way), digits and punctuation as ICU's Chinese collator
// puts them. Defined once here for every engine: SQLite registers it under
// kName on each connection; a server engine creates the same collation from
// icuLanguageTag().
//
// Only ordering uses it (ORDER BY, <, >, BETWEEN, MIN, MAX and the indexes of
// sorted lists). Equality, GROUP BY and LIKE keep NOCASE, which is what their
// indexes are built on.
#pragma once
#include <QByteArrayView>
#include <QString>

struct sqlite3;

namespace tyke::collation {

// The name statements and index definitions use: "... ORDER BY Name COLLATE CHINESE".
inline constexpr const char kName[] = "CHINESE";
// ICU's Chinese (pinyin) collator at secondary strength: case ignored, accents not.
inline constexpr const char kIcuLanguageTag[] = "zh-u-ks-level2";
inline QString icuLanguageTag() { return QString::fromLatin1(kIcuLanguageTag); }

// <0, 0, >0 for two UTF-8 texts in that order.
int compareUtf8(QByteArrayView a, QByteArrayView b);
inline int compare(const QString &a, const QString &b) { return compareUtf8(a.toUtf8(), b.toUtf8()); }

// Registers the collation on one SQLite connection, with a collator of its own
// (a connection is used by one thread at a time; collators are not shared).
bool registerOn(sqlite3 *db);

} // namespace tyke::collation
