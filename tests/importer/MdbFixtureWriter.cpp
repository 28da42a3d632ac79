// Jet 4 pages: the header page, a page of usage maps, the catalogue table
// (MSysObjects) and each user table as a definition page and data pages.
#include "importer/FixtureWriters.h"

#include <QFile>
#include <cstring>

namespace tyke::test {

namespace {

// Builds a small Access database in memory as a sequence of 4096-byte pages and writes it out in
// one go. Values become packed rows, rows fill data pages, and a definition page describes their
// columns; packRow and tableDefinition must walk the columns in the same order, or the stored
// offsets point at the wrong bytes. Pages refer to one another by number, so writeMdb fixes the
// numbers first and then has to append the pages in exactly that order. The page and buffer
// helpers store numbers low byte first.
constexpr int kPage = 4096;

struct Page {
    QByteArray b = QByteArray(kPage, '\0');
    void u8(int at, int v) { b[at] = char(v & 0xff); }
    void u16(int at, int v) { u8(at, v); u8(at + 1, v >> 8); }
    void u32(int at, quint32 v) { u16(at, int(v & 0xffff)); u16(at + 2, int(v >> 16)); }
};

struct Buf {
    QByteArray b;
    void u8(int v) { b.append(char(v & 0xff)); }
    void u16(int v) { u8(v); u8(v >> 8); }
    void u32(quint32 v) { u16(int(v & 0xffff)); u16(int(v >> 16)); }
    void bytes(const QByteArray &x) { b.append(x); }
};

// Masks data in place. RC4 is its own inverse, so a reader gets the plain bytes back by running it
// again with the same key, whose four bytes are taken low byte first.
void rc4(QByteArray &data, quint32 key32)
{
    unsigned char key[4] = {uchar(key32), uchar(key32 >> 8), uchar(key32 >> 16), uchar(key32 >> 24)};
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uchar(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xff;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        data[n] = char(uchar(data[n]) ^ s[(s[i] + s[j]) & 0xff]);
    }
}

QByteArray ucs2(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

int fixedSize(MdbColumnType t)
{
    switch (t) {
    case MdbColumnType::LongInt: return 4;
    case MdbColumnType::Money:
    case MdbColumnType::Double:
    case MdbColumnType::DateTime: return 8;
    default: return 0;
    }
}

// Column types this writer knows beyond the public ones: 2-byte integers and OLE.
constexpr int kInt = 0x03, kOle = 0x0b;

struct Col {
    QString name;
    int type;
    int size;       // bytes; 0 for variable
};

// One row in the Jet 4 layout: column count, fixed data, variable data, the
// end offset, the variable offsets last column first, their count, the null mask.
QByteArray packRow(const std::vector<Col> &cols, const std::vector<QVariant> &values)
{
    Buf r;
    r.u16(int(cols.size()));
    std::vector<bool> present(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) {
        if (!cols[i].size)
            continue;
        const QVariant &v = values[i];
        present[i] = v.isValid() && !v.isNull();
        // A null in a fixed column still takes its full width in zero bytes, because later fixed
        // columns are found by offset. Only the null mask tells it from a real 0.
        QByteArray data(cols[i].size, '\0');
        if (present[i]) {
            switch (cols[i].type) {
            case kInt: { const qint16 x = qint16(v.toInt()); std::memcpy(data.data(), &x, 2); break; }
            case int(MdbColumnType::LongInt): { const qint32 x = qint32(v.toLongLong()); std::memcpy(data.data(), &x, 4); break; }
            case int(MdbColumnType::Money): {
                // Money is a 64-bit count of 1/10000: 268.5 becomes 2685000. llround is needed
                // because the product may land just below the whole number.
                const qint64 units = qint64(std::llround(v.toString().toDouble() * 10000.0));
                std::memcpy(data.data(), &units, 8);
                break;
            }
            case int(MdbColumnType::Double): { const double d = v.toDouble(); std::memcpy(data.data(), &d, 8); break; }
            case int(MdbColumnType::DateTime): {
                const QDateTime t = v.toDateTime();
                // Days since 30 December 1899 plus the fraction of the day: 2019-03-05 at noon is
                // 43529.5.
                const double d = double(QDate(1899, 12, 30).daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
                std::memcpy(data.data(), &d, 8);
                break;
            }
            default: break;
            }
        }
        r.bytes(data);
    }
    std::vector<int> offsets;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (cols[i].size)
            continue;
        // A null column gets an offset too, and takes no bytes. For a catalogue row with a
        // two-character name, 2 + 14 bytes come first, so Name starts at 16, and LvProp and the
        // end are both at 20.
        offsets.push_back(int(r.b.size()));
        const QVariant &v = values[i];
        present[i] = v.isValid() && !v.isNull();
        if (present[i] && cols[i].type == int(MdbColumnType::Text))
            r.bytes(ucs2(v.toString()));
    }
    const int end = int(r.b.size());
    r.u16(end);
    for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
        r.u16(*it);
    r.u16(int(offsets.size()));
    // One bit per column, set when there is a value. Six columns with only the last one null give
    // 0x1f.
    QByteArray mask((int(cols.size()) + 7) / 8, '\0');
    for (size_t i = 0; i < cols.size(); ++i)
        if (present[i])
            mask[int(i / 8)] = char(uchar(mask[int(i / 8)]) | (1 << (i % 8)));
    r.bytes(mask);
    return r.b;
}

// Data pages holding the rows, each page pointing at its table definition.
std::vector<Page> dataPages(int tdefPage, const std::vector<QByteArray> &rows)
{
    std::vector<Page> pages;
    size_t i = 0;
    while (i < rows.size() || pages.empty()) {
        Page p;
        p.u8(0, 0x01);
        p.u8(1, 0x01);
        p.u32(4, quint32(tdefPage));
        int end = kPage;
        int count = 0;
        while (i < rows.size()) {
            const int size = int(rows[i].size());
            // Rows grow down from the end of the page while their offsets grow up from byte 14,
            // two bytes each. The next row must leave room for its own offset, so an empty page
            // takes a row of 4080 bytes at most.
            if (end - size < 14 + 2 * (count + 1))
                break;
            end -= size;
            std::memcpy(p.b.data() + end, rows[i].constData(), size_t(size));
            p.u16(14 + 2 * count, end);
            ++count;
            ++i;
        }
        p.u16(12, count);
        p.u16(2, end - 14 - 2 * count);
        pages.push_back(p);
        // count is 0 when there were no rows or when the next row does not fit even an empty page;
        // without the break the latter would loop forever.
        if (count == 0)
            break;
    }
    return pages;
}

Page tableDefinition(const std::vector<Col> &cols, int rows, quint32 usageMap, quint32 freeMap, bool system)
{
    Page p;
    p.u8(0, 0x02);
    p.u8(1, 0x01);
    int varCount = 0;
    for (const Col &c : cols)
        varCount += c.size ? 0 : 1;
    p.u32(16, quint32(rows));
    p.u8(40, system ? 0x53 : 0x4e);
    p.u16(41, int(cols.size()));
    p.u16(43, varCount);
    p.u16(45, int(cols.size()));
    p.u32(47, 0);
    p.u32(51, 0);
    p.u32(55, usageMap);
    p.u32(59, freeMap);
    // Column entries of 25 bytes start here and the names follow in the same order, so the
    // catalogue's six names start at 63 + 150 = 213. Everything must fit in this one page.
    int at = 63;
    // Fixed offsets count from just after the row's column count, and variable columns are
    // numbered on their own. In the catalogue Id is at 0, ParentId at 4, Type at 8 and Flags at
    // 10, while Name is variable column 0 and LvProp 1.
    int fixedOffset = 0, varIndex = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
        const Col &c = cols[i];
        p.u8(at, c.type);
        p.u16(at + 5, int(i));
        p.u16(at + 7, c.size ? 0 : varIndex);
        p.u16(at + 9, int(i));
        p.u8(at + 15, (c.size ? 0x01 : 0) | 0x02);
        p.u16(at + 21, c.size ? fixedOffset : 0);
        p.u16(at + 23, c.size ? c.size : (c.type == int(MdbColumnType::Text) ? 510 : 0));
        if (c.size)
            fixedOffset += c.size;
        else
            ++varIndex;
        at += 25;
    }
    for (const Col &c : cols) {
        const QByteArray n = ucs2(c.name);
        p.u16(at, int(n.size()));
        std::memcpy(p.b.data() + at + 2, n.constData(), size_t(n.size()));
        at += 2 + int(n.size());
    }
    p.u32(8, quint32(at));
    return p;
}

// An inline usage map: type 0, the first page, one bit per page from there.
QByteArray usageMap(int first, int count)
{
    Buf m;
    m.u8(0);
    m.u32(quint32(first));
    QByteArray bits((count + 7) / 8 + 1, '\0');
    for (int i = 0; i < count; ++i)
        bits[i / 8] = char(uchar(bits[i / 8]) | (1 << (i % 8)));
    m.bytes(bits);
    return m.b;
}

} // namespace

bool writeMdb(const QString &path, const std::vector<MdbTable> &tables, bool ace)
{
    // Page 0 header, page 1 usage maps, pages 2-3 the catalogue, then each table.
    const std::vector<Col> catalogue{{QStringLiteral("Id"), int(MdbColumnType::LongInt), 4},
                                     {QStringLiteral("ParentId"), int(MdbColumnType::LongInt), 4},
                                     {QStringLiteral("Name"), int(MdbColumnType::Text), 0},
                                     {QStringLiteral("Type"), kInt, 2},
                                     {QStringLiteral("Flags"), int(MdbColumnType::LongInt), 4},
                                     {QStringLiteral("LvProp"), kOle, 0}};
    std::vector<Page> tablePages;
    std::vector<QByteArray> maps;
    std::vector<QByteArray> catalogueRows;
    int next = 4;   // the first page after the catalogue's data page
    std::vector<std::pair<int, int>> tableSpans;   // definition page, data page count
    std::vector<std::vector<Page>> tableData;
    std::vector<std::vector<Col>> tableCols;
    for (const MdbTable &t : tables) {
        std::vector<Col> cols;
        for (const MdbColumn &c : t.columns)
            cols.push_back({c.name, int(c.type), fixedSize(c.type)});
        std::vector<QByteArray> rows;
        for (const FixtureRow &r : t.rows)
            rows.push_back(packRow(cols, r));
        // The first table has its definition on page 4; with one data page the next table starts
        // at 6. The number also serves as the table's Id in the catalogue.
        const int tdef = next;
        tableData.push_back(dataPages(tdef, rows));
        tableCols.push_back(cols);
        tableSpans.push_back({tdef, int(tableData.back().size())});
        next = tdef + 1 + int(tableData.back().size());
        catalogueRows.push_back(packRow(catalogue, {qint64(tdef), qint64(0x0F000001), t.name, 1, qint64(0), QVariant()}));
    }
    // Usage maps: rows 0/1 for the catalogue, then 2 per table.
    maps.push_back(usageMap(3, 1));
    maps.push_back(usageMap(0, 0));
    for (const auto &[tdef, count] : tableSpans) {
        maps.push_back(usageMap(tdef + 1, count));
        maps.push_back(usageMap(0, 0));
    }

    QByteArray file;
    Page header;
    header.u8(1, 0x01);
    const QByteArray magic = ace ? QByteArray("Standard ACE DB") : QByteArray("Standard Jet DB");
    std::memcpy(header.b.data() + 4, magic.constData(), size_t(magic.size()));
    header.u8(0x14, ace ? 0x02 : 0x01);
    // region is the part of the header from 0x18 on. It is filled in plain and then masked as a
    // whole, so header offsets are reduced by 0x18 and the fields must be set before rc4.
    QByteArray region(128, '\0');
    region[0x3C - 0x18] = char(0xE4);     // code page 1252 (text is UTF-16 anyway)
    region[0x3C - 0x18 + 1] = char(0x04);
    region[0x6E - 0x18] = char(0x04);     // language 2052
    region[0x6E - 0x18 + 1] = char(0x08);
    rc4(region, 0x6b39dac7);              // the header's fixed mask; a zero page key means no page encryption
    std::memcpy(header.b.data() + 0x18, region.constData(), 128);
    file += header.b;
    file += dataPages(0, maps).front().b;
    // A usage map is addressed by its page number times 256 plus its row: here page 1, rows 0 and
    // 1.
    file += tableDefinition(catalogue, int(catalogueRows.size()), (1u << 8) | 0, (1u << 8) | 1, true).b;
    const std::vector<Page> catalogueData = dataPages(2, catalogueRows);
    // The tables were numbered on the basis that the catalogue's data is page 3 alone. A second
    // page would shift them all, so this gives up before the file is opened.
    if (catalogueData.size() != 1)
        return false;
    file += catalogueData.front().b;
    for (size_t i = 0; i < tables.size(); ++i) {
        const quint32 mapRow = quint32(2 + 2 * i);
        file += tableDefinition(tableCols[i], int(tables[i].rows.size()), (1u << 8) | mapRow, (1u << 8) | (mapRow + 1), false).b;
        for (const Page &p : tableData[i])
            file += p.b;
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(file) == file.size();
}

} // namespace tyke::test
