/*
 * Removes listed words from a text and reports whether any was found. The word list is cached from
 * a file and read again only when its path, modification time or size changes.
 */
#include "sms/SmsContentFilter.h"

#include "sms/GbkText.h"

#include <QFileInfo>

namespace tyke {

const QStringList &SmsContentFilter::words(bool *exists) const
{
    const QFileInfo info(m_file);
    *exists = !m_file.isEmpty() && info.isFile();
    if (!*exists) {
        // Forgetting the path forces a fresh read once the file is back.
        m_readFile.clear();
        m_words.clear();
        return m_words;
    }
    if (m_readFile != m_file || m_readTime != info.lastModified() || m_readSize != info.size()) {
        m_words = gbk::readLines(m_file, exists);
        m_readFile = m_file;
        m_readTime = info.lastModified();
        m_readSize = info.size();
    }
    return m_words;
}

bool SmsContentFilter::FilterContent(const QString &text, QString *filtered) const
{
    *filtered = text;
    bool exists = false;
    const QStringList &list = m_file.isEmpty() ? m_words : words(&exists);
    if (!exists)
        return false;
    const QStringList words = list;
    bool any = false;
    // Words are looked up in the original text: with the word "Spam", "Spam SPAM" loses both,
    // while "SPAM" alone is kept and gives false.
    for (const QString &w : words) {
        // The presence test is exact; the removal then takes every letter case.
        if (w.isEmpty() || !text.contains(w, Qt::CaseSensitive))
            continue;
        filtered->remove(w, Qt::CaseInsensitive);
        any = true;
    }
    return any;
}

} // namespace tyke
