#include "sms/SmsContentFilter.h"

#include "sms/GbkText.h"

namespace tyke {

bool SmsContentFilter::FilterContent(const QString &text, QString *filtered) const
{
    *filtered = text;
    bool exists = false;
    const QStringList words = m_file.isEmpty() ? QStringList() : gbk::readLines(m_file, &exists);
    if (!exists)
        return false;
    bool any = false;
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
