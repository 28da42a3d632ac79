// Forbidden words: one word or phrase a line in "SMSFilter.txt" beside the program
// (written on Windows: GBK, CR LF), read afresh at every use.
#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tyke {

class SmsContentFilter {
public:
    explicit SmsContentFilter(QString file = QString()) : m_file(std::move(file)) {}
    void setFile(const QString &file) { m_file = file; }
    const QString &file() const { return m_file; }

    // filtered: the text without every listed word that occurs in it as written
    // (removed in any letter case). True when at least one word was removed.
    bool FilterContent(const QString &text, QString *filtered) const;

private:
    // The words as last read, kept while the file's size and time stay the same
    // (a change is still picked up at the next use).
    const QStringList &words(bool *exists) const;

    QString m_file;
    mutable QString m_readFile;
    mutable QDateTime m_readTime;
    mutable qint64 m_readSize = -1;
    mutable QStringList m_words;
};

} // namespace tyke
