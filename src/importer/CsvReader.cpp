/*
 * Reads a delimited text file as a source with a single table named after the file. open loads and
 * decodes the whole file into memory; openTable then picks the separator, takes the first
 * non-blank record as the header and counts the rows; next hands out the records after it. All of
 * them move the shared position m_pos through readRecord, so openTable has to run before next, and
 * calling it again starts from the top.
 */
#include "importer/CsvReader.h"

#include "foundation/StoredTextCipher.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace tyke::importer {

QString CsvReader::decode(const QByteArray &bytes, QString *encoding)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    // Stateless makes a sequence cut off at the end of the data count as an error too, instead of
    // being held back for a further call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(b);
    if (!utf8.hasError()) {
        if (encoding)
            *encoding = QStringLiteral("UTF-8");
        return text;
    }
    if (encoding)
        *encoding = QStringLiteral("GBK");
    // Decodes the untouched input, not the copy that may have lost its first three bytes.
    return fromGbk(bytes);
}

std::unique_ptr<SourceReader> CsvReader::open(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开文件：") + path;
        return nullptr;
    }
    std::unique_ptr<CsvReader> r(new CsvReader);
    r->m_table = QFileInfo(path).fileName();
    r->m_text = decode(f.readAll());
    return r;
}

bool CsvReader::openTable(const QString &table)
{
    clearError();
    if (table != m_table)
        return fail(QStringLiteral("文件中没有表 ") + table);
    m_pos = 0;
    // A header with tabs and no commas is a tab-separated export.
    const qsizetype eol = m_text.indexOf(QLatin1Char('\n'));
    const QString first = m_text.left(eol < 0 ? m_text.size() : eol);
    // Must be settled before the first readRecord, which splits on it. A first line with both tabs
    // and commas is treated as comma-separated.
    m_separator = (first.contains(QLatin1Char('\t')) && !first.contains(QLatin1Char(','))) ? QLatin1Char('\t') : QLatin1Char(',');
    m_rowHint = 0;
    QStringList record;
    while (readRecord(record)) {
        if (hasValue(record, true)) {
            setFields(record);
            break;
        }
    }
    // The whole text is in memory already: count the records exactly (quoted line
    // breaks and empty lines included), so the log's count matches what is read.
    const qsizetype firstRecord = m_pos;
    while (readRecord(record))
        m_rowHint += hasValue(record, false) ? 1 : 0;   // as next() counts
    // Counting ran to the end of the text, so the position goes back to the first record after the
    // header for next() to start there.
    m_pos = firstRecord;
    return true;
}

bool CsvReader::hasValue(const QStringList &record, bool ignoreSpaces)
{
    for (const QString &field : record)
        if (!(ignoreSpaces ? field.trimmed() : field).isEmpty())
            return true;
    return false;
}

// Splits one record, which may span several lines when a quoted field contains line breaks. A
// quote opens a quoted field only at its start; inside, a doubled quote stands for one. The text
// "a ""b""",c gives the fields a "b" and c.
bool CsvReader::readRecord(QStringList &fields)
{
    fields.clear();
    const qsizetype n = m_text.size();
    if (m_pos >= n)
        return false;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    while (m_pos < n) {
        const QChar c = m_text[m_pos++];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (m_pos < n && m_text[m_pos] == QLatin1Char('"')) {
                    field += c;
                    ++m_pos;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == m_separator) {
            fields << field;
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // A carriage return followed by a line feed is one line break; otherwise the line feed
            // would produce an extra empty record.
            if (c == QLatin1Char('\r') && m_pos < n && m_text[m_pos] == QLatin1Char('\n'))
                ++m_pos;
            break;
        } else {
            field += c;
        }
    }
    // The last field has no separator after it and is added here. An empty line thus yields one
    // empty field, which next() skips.
    fields << field;
    return true;
}

bool CsvReader::next(SourceRow &row)
{
    QStringList record;
    while (readRecord(record)) {
        row.assign(size_t(m_fields.size()), SourceValue());
        bool any = false;
        for (qsizetype i = 0; i < record.size(); ++i) {
            if (record[i].isEmpty())
                continue;
            // Only a field with content is an error here, since empty ones were passed over above.
            // Under three headings "a,b,c,," is accepted, while "a,b,c,,x" fails and reports field
            // 5.
            if (i >= m_fields.size())
                return fail(QStringLiteral("有一行的字段比标题行多（第 %1 个字段）。").arg(i + 1));
            row[size_t(i)] = SourceValue::ofText(record[i]);
            any = true;
        }
        if (any)
            return true;
    }
    return false;
}

} // namespace tyke::importer
