/*
 * Streams a workbook's sheets row by row out of the zip. Opening parses the workbook part and its
 * relationships for sheet names, part paths and the date system. The style and shared string
 * tables are loaded once, when a table is first opened, because turning a cell into a value looks
 * things up in both. openTable consumes rows up to and including the header, and next goes on from
 * the same XML stream, so rows come forwards only and a table must be opened first. Both use
 * readRow, which asks feed for more unzipped bytes when the parser runs out.
 */
#include "importer/XlsxReader.h"

#include "importer/ExcelDate.h"

#include <QDir>
#include <zip.h>

namespace tyke::importer {

namespace {

// "B12" -> 1 (zero-based column); -1 when the reference has no letters.
int columnOfReference(QStringView ref)
{
    // Letters are digits from 1 to 26 with no zero, so "AB12" gives 1, then 1 * 26 + 2 = 28, and
    // returns 27 after the final minus one. The first character that is not a letter ends the
    // column part.
    int col = 0;
    int letters = 0;
    for (QChar c : ref) {
        const ushort u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            col = col * 26 + (u - 'A' + 1);
        else if (u >= 'a' && u <= 'z')
            col = col * 26 + (u - 'a' + 1);
        else
            break;
        ++letters;
    }
    return letters ? col - 1 : -1;
}

// A relationship target relative to the xl/ folder, or absolute from the package root.
QString resolveTarget(const QString &target)
{
    // Zip entry names carry no leading slash, so an absolute target only loses its own. A relative
    // one is cleaned because it may climb out of the folder: "../custom/a.xml" becomes
    // "custom/a.xml".
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

// The text of a string item (<si> or <is>): its <t> runs, without phonetic guides (<rPh>).
QString readStringItem(QXmlStreamReader &x)
{
    // The reader must stand on the item's start tag and is left on its end tag. The name is copied
    // because the view from name() does not outlive the next readNext.
    const QString end = x.name().toString();
    QString text;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t") && phonetic == 0)
                text += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return text;
}

} // namespace

std::unique_ptr<SourceReader> XlsxReader::open(const QString &path, QString *error)
{
    // The constructor is private, which rules out make_unique. Owning the reader from here on
    // means that each early return also releases the archive through the destructor.
    std::unique_ptr<XlsxReader> r(new XlsxReader);
    int code = 0;
    r->m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!r->m_zip) {
        if (error)
            *error = QStringLiteral("不是有效的 Excel 2007 工作簿：") + path;
        return nullptr;
    }
    if (!r->loadWorkbook(error))
        return nullptr;
    return r;
}

XlsxReader::~XlsxReader()
{
    // The entry handle belongs to the archive, so it is closed first. zip_discard then drops the
    // archive without writing anything back.
    closeSheet();
    if (m_zip)
        zip_discard(m_zip);
}

bool XlsxReader::readEntry(const QString &name, QByteArray *out)
{
    // Loads a whole entry into memory, which suits the small parts; sheets go through feed
    // instead. A short read or an error (-1) differs from the stated size and returns false, and
    // out may then hold partial data.
    const QByteArray n = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(m_zip, n.constData(), 0, &st) != 0)
        return false;
    zip_file_t *f = zip_fopen(m_zip, n.constData(), 0);
    if (!f)
        return false;
    out->resize(qsizetype(st.size));
    const zip_int64_t got = zip_fread(f, out->data(), st.size);
    zip_fclose(f);
    return got == zip_int64_t(st.size);
}

bool XlsxReader::loadWorkbook(QString *error)
{
    QByteArray workbook, rels;
    if (!readEntry(QStringLiteral("xl/workbook.xml"), &workbook)) {
        if (error)
            *error = QStringLiteral("工作簿中没有 xl/workbook.xml，不是有效的 Excel 2007 文件。");
        return false;
    }
    // The result is ignored because this part may be absent. The targets then stay empty, the
    // sheets fall back to numbered paths, and the style and string paths keep their defaults.
    readEntry(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels);
    QHash<QString, QString> targets;
    {
        QXmlStreamReader x(rels);
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement || x.name() != QLatin1String("Relationship"))
                continue;
            const auto a = x.attributes();
            const QString id = a.value(QLatin1String("Id")).toString();
            const QString target = resolveTarget(a.value(QLatin1String("Target")).toString());
            const QString type = a.value(QLatin1String("Type")).toString();
            targets.insert(id, target);
            // The type is a long URI and only its last segment is compared, so the prefix in front
            // of it does not matter.
            if (type.endsWith(QLatin1String("/sharedStrings")))
                m_sharedPath = target;
            else if (type.endsWith(QLatin1String("/styles")))
                m_stylesPath = target;
        }
    }
    QXmlStreamReader x(workbook);
    int index = 0;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = x.attributes();
        if (x.name() == QLatin1String("workbookPr")) {
            const auto v = a.value(QLatin1String("date1904"));
            m_1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (x.name() == QLatin1String("sheet")) {
            // Counts every sheet from 1, also those whose id resolves, so that a third sheet with
            // an unknown id falls back to sheet3.xml.
            ++index;
            QString id;
            for (const auto &attr : a)
                if (attr.name() == QLatin1String("id"))   // r:id in the relationships namespace
                    id = attr.value().toString();
            // Names and paths are appended in pairs: openTable uses the index found in one list
            // for the other.
            m_sheetNames << a.value(QLatin1String("name")).toString();
            m_sheetPaths << targets.value(id, QStringLiteral("xl/worksheets/sheet%1.xml").arg(index));
        }
    }
    if (x.hasError()) {
        if (error)
            *error = QStringLiteral("工作簿目录损坏：") + x.errorString();
        return false;
    }
    return true;
}

// The id is tried first and the text only afterwards. Id 14 is a date with an empty text, id 2
// with an empty text is not, and id 164 with "yyyy-mm-dd" is one at its first letter.
bool XlsxReader::isDateFormat(int numFmtId, const QString &formatCode)
{
    // Built-in date and time formats, with the ones East Asian versions number 27-36 and 50-58.
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) || (numFmtId >= 45 && numFmtId <= 47)
        || (numFmtId >= 50 && numFmtId <= 58))
        return true;
    if (formatCode.isEmpty())
        return false;
    // Only the first section (positive numbers) decides; quoted text, escaped
    // characters, [colour]/[$-locale] blocks and the word General are not format letters.
    QString code = formatCode;
    code.remove(QLatin1String("General"), Qt::CaseInsensitive);
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // Each of these three marks takes the following character as its argument, so that one
            // is skipped too. In "0_d" the d only sets a width and the format stays a number.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                return false;
            // The whole block must repeat one letter. "[mm]" has two m in two characters and
            // counts as time, while "[Magenta]" also starts with m but has one in seven and is
            // skipped as a colour.
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // [h], [mm], [ss]: elapsed time
            if (!inner.isEmpty() && (inner[0] == QLatin1Char('h') || inner[0] == QLatin1Char('m') || inner[0] == QLatin1Char('s'))
                && inner.count(inner[0]) == inner.size())
                return true;
            i = end;
        } else if (c == QLatin1Char(';')) {
            // The first section ended without a date letter, so "0;d" is a number format.
            return false;
        } else {
            const QChar l = c.toLower();
            if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') || l == QLatin1Char('h')
                || l == QLatin1Char('s'))
                return true;
        }
    }
    return false;
}

bool XlsxReader::loadStyles()
{
    // Cell style indexes are shared by the whole workbook, so one load serves all its sheets.
    if (m_stylesLoaded)
        return true;
    m_stylesLoaded = true;
    QByteArray styles;
    if (!readEntry(m_stylesPath, &styles))
        return true;   // no styles: no dates either
    // Custom formats must be known before the cell styles refer to them. This works in a single
    // pass because a styles part lists its numFmt elements ahead of cellXfs.
    QHash<int, QString> custom;
    QXmlStreamReader x(styles);
    // Other lists such as cellStyleXfs hold xf elements too. Counting those would shift the
    // positions that a cell's s attribute points to.
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const auto a = x.attributes();
            if (x.name() == QLatin1String("numFmt")) {
                custom.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            } else if (x.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && x.name() == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                // Adds one entry for each xf, date or not, since the position is the index. A
                // built-in id has no custom text, so an empty one is passed and the id alone
                // decides.
                m_dateStyles.push_back(isDateFormat(id, custom.value(id)));
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return !x.hasError();
}

bool XlsxReader::loadSharedStrings()
{
    if (m_sharedLoaded)
        return true;
    m_sharedLoaded = true;
    QByteArray data;
    if (!readEntry(m_sharedPath, &data))
        return true;   // a workbook without text cells has none
    QXmlStreamReader x(data);
    // Cells refer to strings by position, so each item appends exactly one entry, even when its
    // text is empty.
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si"))
            m_shared << readStringItem(x);
    }
    if (x.hasError())
        return fail(QStringLiteral("共享字符串表损坏：") + x.errorString());
    return true;
}

QStringList XlsxReader::tables() { return m_sheetNames; }

void XlsxReader::closeSheet()
{
    // May be called with no sheet open. Clearing the parser drops its buffered bytes and its error
    // state, so the next sheet starts as a new document.
    if (m_sheet)
        zip_fclose(m_sheet);
    m_sheet = nullptr;
    m_xml.clear();
}

bool XlsxReader::feed()
{
    // False means either the end of the entry or a failed read; readRow tells them apart with
    // failed().
    if (m_sheetEnded || !m_sheet)
        return false;
    m_buffer.resize(256 * 1024);
    const zip_int64_t n = zip_fread(m_sheet, m_buffer.data(), zip_uint64_t(m_buffer.size()));
    if (n < 0)
        return fail(QStringLiteral("工作表数据无法解压，文件可能已损坏。"));
    if (n == 0) {
        m_sheetEnded = true;
        return false;
    }
    // Counts unzipped bytes, the same measure as m_sheetSize, so that progress can divide one by
    // the other.
    m_sheetRead += n;
    // Only the n bytes just read are passed on, as a copy, because the buffer is larger than the
    // last chunk and is overwritten by the next read.
    m_xml.addData(QByteArray(m_buffer.constData(), qsizetype(n)));
    return true;
}

bool XlsxReader::openTable(const QString &table)
{
    clearError();
    closeSheet();
    const int i = int(m_sheetNames.indexOf(table));
    if (i < 0)
        return fail(QStringLiteral("工作簿中没有工作表 ") + table);
    // Must come before the first readRow, since even the header cells may be shared strings.
    if (!loadStyles() || !loadSharedStrings())
        return false;
    const QByteArray n = m_sheetPaths[i].toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(m_zip, n.constData(), 0, &st) != 0 || !(m_sheet = zip_fopen(m_zip, n.constData(), 0)))
        return fail(QStringLiteral("工作表 %1 的数据不在工作簿中。").arg(table));
    m_sheetSize = qint64(st.size);
    // The counters and the size hints belong to one sheet. A sheet without a dimension element
    // would otherwise keep those of the sheet opened before it.
    m_sheetRead = 0;
    m_sheetEnded = false;
    m_rowHint = -1;
    m_dimensionColumns = 0;
    m_fields.clear();
    // The header: the first row that holds anything.
    QHash<int, SourceValue> cells;
    int maxColumn = -1;
    while (readRow(cells, &maxColumn)) {
        if (cells.isEmpty())
            continue;
        // The width is the larger of the header's last column and the stated dimension. Headers in
        // A to C with a dimension of A1:E20 give max(2, 4), so columns 0 to 4 become fields. next
        // refuses data to the right of them.
        QStringList raw;
        // Columns with data but no header still get a field (F + column number).
        for (int c = 0; c <= std::max(maxColumn, m_dimensionColumns - 1); ++c) {
            const SourceValue v = cells.value(c);
            raw << (v.kind == SourceValue::Number ? QString::number(v.number, 'g', 15) : v.text);
        }
        setFields(raw);
        // The hint is the last row number of the dimension, so the header is taken off: 50001
        // becomes 50000. Blank rows are still counted, and -1 stays as unknown.
        if (m_rowHint > 0)
            --m_rowHint;
        return true;
    }
    return !failed();   // an empty sheet has no fields and no rows
}

bool XlsxReader::readRow(QHash<int, SourceValue> &cells, int *maxColumn)
{
    // Expects the parser between two rows and leaves it on the closing row tag. cells starts empty
    // on each call, but maxColumn is only ever raised, so the caller sets it to -1 beforehand.
    cells.clear();
    bool inRow = false;
    int column = -1;
    // A cell may omit its reference and then follows the previous one: after a cell in C, column
    // 2, the next takes column 3.
    int nextColumn = 0;
    QString type, v, inlineText;
    int style = 0;
    for (;;) {
        const QXmlStreamReader::TokenType t = m_xml.readNext();
        if (t == QXmlStreamReader::Invalid) {
            // This error is recoverable: once addData has supplied more bytes, readNext resumes
            // where it stopped. It also occurs at the start of a sheet, when the parser holds
            // nothing yet.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                if (feed())
                    continue;
                if (failed())
                    return false;
                // A whole sheet ends with its closing tag: running out before it is damage.
                return fail(QStringLiteral("工作表数据不完整，文件可能已损坏。"));
            }
            return fail(QStringLiteral("工作表数据损坏：") + m_xml.errorString());
        }
        // The regular end also returns false, but records no error.
        if (t == QXmlStreamReader::EndDocument)
            return false;
        if (t == QXmlStreamReader::StartElement) {
            const QStringView name = m_xml.name();
            if (name == QLatin1String("dimension")) {
                // "A1:K50001": the last row number tells the size
                const QString ref = m_xml.attributes().value(QLatin1String("ref")).toString();
                // A single-cell range such as "A1" has no colon and is taken whole. "K50001"
                // splits after one letter into 50001 rows and 10 + 1 = 11 columns.
                const QString last = ref.section(QLatin1Char(':'), -1);
                int k = 0;
                while (k < last.size() && last[k].isLetter())
                    ++k;
                bool ok = false;
                const qint64 rows = last.mid(k).toLongLong(&ok);
                if (ok)
                    m_rowHint = rows;
                m_dimensionColumns = columnOfReference(last) + 1;
            } else if (name == QLatin1String("row")) {
                inRow = true;
            } else if (inRow && name == QLatin1String("c")) {
                const auto a = m_xml.attributes();
                const int c = columnOfReference(a.value(QLatin1String("r")));
                column = c >= 0 ? c : nextColumn;
                type = a.value(QLatin1String("t")).toString();
                style = a.value(QLatin1String("s")).toInt();
                // Without this, a cell that has a style but no content would take over the value
                // of the cell before it.
                v.clear();
                inlineText.clear();
            } else if (inRow && name == QLatin1String("v")) {
                v = m_xml.readElementText();
            } else if (inRow && name == QLatin1String("is")) {
                inlineText = readStringItem(m_xml);
            } else if (inRow && name == QLatin1String("f")) {
                // The formula itself is skipped; its stored result follows in the v element.
                m_xml.skipCurrentElement();
            }
        } else if (t == QXmlStreamReader::EndElement) {
            const QStringView name = m_xml.name();
            if (inRow && name == QLatin1String("c")) {
                const SourceValue value = cellValue(type, style, v, inlineText);
                // Cells that are only formatted are left out, so an empty map means a blank row to
                // the callers.
                if (value.kind != SourceValue::Empty) {
                    cells.insert(column, value);
                    *maxColumn = std::max(*maxColumn, column);
                }
                nextColumn = column + 1;
            } else if (name == QLatin1String("row")) {
                return true;
            }
        }
    }
}

SourceValue XlsxReader::cellValue(const QString &type, int style, const QString &v, const QString &inlineText) const
{
    // The content is a position in the shared table. One that does not parse or lies outside the
    // table gives an empty value.
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int i = v.toInt(&ok);
        return ok && i >= 0 && i < m_shared.size() ? SourceValue::ofText(m_shared[i]) : SourceValue();
    }
    if (type == QLatin1String("inlineStr"))
        return SourceValue::ofText(inlineText);
    if (type == QLatin1String("str"))
        return SourceValue::ofText(v);
    if (type == QLatin1String("b"))
        return v.isEmpty() ? SourceValue() : SourceValue::ofBool(v.trimmed() == QLatin1String("1"));
    if (type == QLatin1String("e"))
        return SourceValue();   // #N/A and the like: no value
    if (type == QLatin1String("d")) {
        // The first 19 characters are the date and time, which leaves out fractions and a zone
        // suffix. If they do not parse, the first 10 are tried as a day at midnight, and failing
        // that the text is kept.
        QDateTime t = QDateTime::fromString(v.left(19), Qt::ISODate);
        if (!t.isValid())
            t = QDateTime(QDate::fromString(v.left(10), Qt::ISODate), QTime(0, 0));
        return t.isValid() ? SourceValue::ofDate(t) : SourceValue::ofText(v);
    }
    if (v.isEmpty())
        return SourceValue();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return SourceValue::ofText(v);
    // A date is stored as a plain number, and only the style tells the two apart. A serial that
    // gives no valid date falls through and stays a number.
    if (style >= 0 && size_t(style) < m_dateStyles.size() && m_dateStyles[size_t(style)]) {
        const QDateTime t = dateFromSerial(d, m_1904);
        if (t.isValid())
            return SourceValue::ofDate(t);
    }
    return SourceValue::ofNumber(d, v);
}

bool XlsxReader::next(SourceRow &row)
{
    if (!m_sheet)
        return false;
    QHash<int, SourceValue> cells;
    int maxColumn = -1;
    while (readRow(cells, &maxColumn)) {
        if (cells.isEmpty())
            continue;
        // Gives the row one slot for each field, so columns without a cell come out as empty
        // values.
        row.assign(size_t(m_fields.size()), SourceValue());
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            // Keys are zero-based: with 5 fields, key 5 has no slot, and the message names column
            // 6.
            if (it.key() >= m_fields.size())
                return fail(QStringLiteral("工作表的第 %1 列有数据，但工作表的范围不包括这一列，文件可能已损坏。")
                                .arg(it.key() + 1));
            row[size_t(it.key())] = it.value();
        }
        return true;
    }
    return false;
}

double XlsxReader::progress() const
{
    // The end flag is set by the read that returns no bytes. Until then the share of bytes handed
    // to the parser is reported, which runs ahead of the rows by up to one buffer.
    if (m_sheetEnded)
        return 1.0;
    return m_sheetSize > 0 ? std::min(1.0, double(m_sheetRead) / double(m_sheetSize)) : 0.0;
}

} // namespace tyke::importer
