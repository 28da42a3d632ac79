/*
 * Replaces Han characters by the capital first letter of their Latin transliteration and passes
 * other characters through. The first call builds the ICU transliterator, and later calls share it
 * together with a cache of letters; one mutex, held for the whole call, guards both.
 */
#include "foundation/PinyinInitials.h"

#include <QHash>
#include <QMutex>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace tyke {

namespace {
bool isHan(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x2A6DF)
        || (c >= 0xF900 && c <= 0xFAFF);
}
} // namespace

QString PinyinInitials(const QString &text)
{
    static QMutex mutex;
    static std::unique_ptr<icu::Transliterator> toLatin;
    static QHash<char32_t, QChar> cache;
    QMutexLocker lock(&mutex);
    if (!toLatin) {
        UErrorCode status = U_ZERO_ERROR;
        // Han-Latin gives letters with tone marks and Latin-ASCII removes them. Without the second
        // step a syllable such as "ān" would yield N, because the search below accepts plain A to
        // Z only.
        toLatin.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            toLatin.reset();
    }
    QString out;
    // Going by code points keeps characters beyond U+FFFF whole instead of as two surrogates.
    for (char32_t c : text.toUcs4()) {
        if (!isHan(c)) {
            out += QString::fromUcs4(&c, 1);
            continue;
        }
        auto it = cache.constFind(c);
        if (it == cache.constEnd()) {
            QChar initial;
            if (toLatin) {
                icu::UnicodeString u = icu::UnicodeString(UChar32(c));
                toLatin->transliterate(u);
                for (int i = 0; i < u.length(); ++i) {
                    const UChar ch = u.charAt(i);
                    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
                        initial = QChar(ch).toUpper();
                        break;
                    }
                }
            }
            // A null letter is cached too, so a character without a Latin reading is looked up
            // once and then copied unchanged.
            it = cache.insert(c, initial);
        }
        if (!it->isNull())
            out += *it;
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

} // namespace tyke
