// BIFF8 records in the "Workbook" stream of a version 3 compound file.
#include "importer/FixtureWriters.h"

#include <QFile>
#include <QtEndian>
#include <cstring>

namespace tyke::test {

namespace {

// Every multi-byte value goes in low byte first by shifts and masks, so the result does not depend
// on the host's byte order: u16(0x0600) appends 00 06. Bits above the width asked for are dropped
// without notice.
struct Bytes {
    QByteArray b;
    void u8(int v) { b.append(char(v & 0xff)); }
    void u16(int v) { u8(v); u8(v >> 8); }
    void u32(quint32 v) { u16(int(v & 0xffff)); u16(int(v >> 16)); }
    // The double's bit pattern is copied into an integer first, so it can be shifted out as two
    // 32-bit halves, low half first.
    void f64(double d) { quint64 u; std::memcpy(&u, &d, 8); u32(quint32(u)); u32(quint32(u >> 32)); }
    // XLUnicodeString with a 16-bit or 8-bit count, always UTF-16.
    void ustr(const QString &s, bool shortCount)
    {
        // The count is in UTF-16 units, not bytes, and the short form keeps just its low 8 bits,
        // so such text must stay within 255 units.
        if (shortCount)
            u8(int(s.size()));
        else
            u16(int(s.size()));
        // The flag 1 says that characters take two bytes each. "Arial" with a short count
        // therefore takes 1 + 1 + 10 = 12 bytes.
        u8(1);
        for (QChar c : s)
            u16(c.unicode());
    }
};

// Frames a payload with its type and length. The length field has 16 bits and nothing is split
// here, so a caller with long data must divide it first, as the shared strings do.
void record(Bytes &out, int type, const QByteArray &data)
{
    out.u16(type);
    out.u16(int(data.size()));
    out.b.append(data);
}

QByteArray bof(int kind)
{
    Bytes d;
    d.u16(0x0600);
    d.u16(kind);
    d.u16(0x0DBB);
    d.u16(0x07CC);
    d.u32(0);
    d.u32(0x06);
    return d.b;
}

QByteArray xf(int format, bool style)
{
    Bytes d;
    d.u16(0);                          // font
    d.u16(format);
    d.u16(style ? 0xFFF5 : 0x0001);    // style XF / cell XF with parent 0
    d.u8(0x20);                        // alignment
    d.u8(0);
    d.u8(0);
    d.u8(style ? 0 : 0xF8);
    d.u32(0);
    d.u32(0);
    d.u16(0x20C0);
    return d.b;
}

// Markers in the allocation table: the end of a chain, an unused sector, and a sector that holds
// part of the table itself.
constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;

// Lays the file out as header, stream, directory, allocation table, each a whole number of
// 512-byte sectors. Sector numbers count from behind the header, so the stream starts at sector 0.
QByteArray compoundFile(QByteArray stream)
{
    // Streams below 4096 bytes would live in the mini stream: pad past it.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    // Rounds up to whole sectors: 5000 bytes give 5511 / 512 = 10 sectors, and the next line pads
    // to 5120.
    const int streamSectors = int((stream.size() + 511) / 512);
    stream.append(QByteArray(streamSectors * 512 - stream.size(), '\0'));
    int fatSectors = 1;
    // A table sector holds 128 entries and the table must also list its own sectors. With 126
    // stream sectors one is enough (128 entries); with 127 the sum is 129, so a second is added.
    while ((streamSectors + 1 + fatSectors) > fatSectors * 128)
        ++fatSectors;
    const int dirSector = streamSectors;
    const int firstFat = streamSectors + 1;

    Bytes header;
    header.b.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.b.append(QByteArray(16, '\0'));
    header.u16(0x003E);
    header.u16(0x0003);
    header.u16(0xFFFE);
    header.u16(9);
    header.u16(6);
    header.b.append(QByteArray(6, '\0'));
    header.u32(0);
    header.u32(quint32(fatSectors));
    header.u32(quint32(dirSector));
    header.u32(0);
    header.u32(4096);
    header.u32(kEnd);
    header.u32(0);
    header.u32(kEnd);
    header.u32(0);
    // The header has room for 109 table sectors and no extension is chained, which limits a file
    // to 109 * 128 = 13952 sectors.
    for (int i = 0; i < 109; ++i)
        header.u32(i < fatSectors ? quint32(firstFat + i) : kFree);

    // Appends one directory entry of exactly 128 bytes. The name field holds 64 bytes, and its
    // length counts bytes with the closing zero: "Workbook" gives 18, an empty name 0.
    auto entry = [](Bytes &d, const QString &name, int type, quint32 child, quint32 start, quint32 size) {
        QByteArray n(64, '\0');
        for (int i = 0; i < name.size(); ++i) {
            n[2 * i] = char(name[i].unicode() & 0xff);
            n[2 * i + 1] = char(name[i].unicode() >> 8);
        }
        d.b.append(n);
        d.u16(name.isEmpty() ? 0 : int(2 * (name.size() + 1)));
        d.u8(type);
        d.u8(1);
        d.u32(kFree);
        d.u32(kFree);
        d.u32(child);
        d.b.append(QByteArray(16 + 4 + 16, '\0'));
        d.u32(start);
        d.u32(size);
        d.u32(0);
    };
    // Four entries fill one sector, hence the two empty ones. The root's child is 1, the index of
    // the "Workbook" entry, so the order of these calls matters.
    Bytes dir;
    entry(dir, QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    entry(dir, QStringLiteral("Workbook"), 2, kFree, 0, quint32(stream.size()));
    entry(dir, QString(), 0, kFree, 0, 0);
    entry(dir, QString(), 0, kFree, 0, 0);

    Bytes fat;
    // Each table entry names the sector that follows it: eight stream sectors give 1 to 7 and then
    // kEnd. The entries after them must keep the order in which the parts are joined below.
    for (int i = 0; i < streamSectors; ++i)
        fat.u32(i + 1 < streamSectors ? quint32(i + 1) : kEnd);
    fat.u32(kEnd);   // the directory
    for (int i = 0; i < fatSectors; ++i)
        fat.u32(kFatSector);
    while (fat.b.size() < fatSectors * 512)
        fat.u32(kFree);
    return header.b + stream + dir.b + fat.b;
}

} // namespace

// Builds the global records with empty sheet offsets, then appends each sheet and fills in its
// offset. Returns false when the file cannot be opened or is not written in full.
bool writeXls(const QString &path, const std::vector<FixtureSheet> &sheets, bool dates1904)
{
    // The shared strings first, so that cells can name them.
    QStringList sst;
    // Counts every text cell, while the list keeps distinct texts: cells a, b, a give 3 and 2. A
    // text's place in the list is the index its cells store.
    int total = 0;
    for (const FixtureSheet &s : sheets)
        for (const FixtureRow &r : s.rows)
            for (const QVariant &v : r)
                if (v.typeId() == QMetaType::QString) {
                    ++total;
                    if (!sst.contains(v.toString()))
                        sst << v.toString();
                }

    Bytes globals;
    record(globals, 0x0809, bof(0x0005));
    { Bytes d; d.u16(1200); record(globals, 0x0042, d.b); }           // CODEPAGE: UTF-16
    { Bytes d; d.u16(dates1904 ? 1 : 0); record(globals, 0x0022, d.b); }  // DATEMODE
    for (int i = 0; i < 5; ++i) {
        Bytes d;
        d.u16(200); d.u16(0); d.u16(0x7FFF); d.u16(400); d.u16(0); d.u8(0); d.u8(0); d.u8(0); d.u8(0);
        d.ustr(QStringLiteral("Arial"), true);
        record(globals, 0x0031, d.b);
    }
    { Bytes d; d.u16(164); d.ustr(QStringLiteral("yyyy\\-mm\\-dd"), false); record(globals, 0x041E, d.b); }
    // These take indexes 0 to 14, which puts the two cell formats at 15 and 16. The cell records
    // below use those numbers, so adding or moving a format here changes what they refer to.
    for (int i = 0; i < 15; ++i)
        record(globals, 0x00E0, xf(0, true));
    record(globals, 0x00E0, xf(0, false));     // 15: general
    record(globals, 0x00E0, xf(164, false));   // 16: a date
    std::vector<qsizetype> boundsheetAt;
    for (const FixtureSheet &s : sheets) {
        // Taken before the record is appended; the 4 skips its type and length, so this is the
        // place of the offset field itself.
        boundsheetAt.push_back(globals.b.size() + 4);
        Bytes d;
        d.u32(0);
        d.u8(0);
        d.u8(0);
        d.ustr(s.name, true);
        record(globals, 0x0085, d.b);
    }
    {
        // SST with CONTINUE records, split between whole strings.
        Bytes d;
        d.u32(quint32(total));
        d.u32(quint32(sst.size()));
        int type = 0x00FC;
        for (const QString &s : sst) {
            Bytes one;
            one.ustr(s, false);
            // Starts a new record before a string that would take the payload past 8224 bytes, the
            // BIFF8 limit. The first record is the table, later ones are continuations.
            if (d.b.size() + one.b.size() > 8224) {
                record(globals, type, d.b);
                type = 0x003C;
                d.b.clear();
            }
            d.b.append(one.b);
        }
        record(globals, type, d.b);
    }
    record(globals, 0x000A, {});

    QByteArray stream = globals.b;
    for (size_t si = 0; si < sheets.size(); ++si) {
        const FixtureSheet &s = sheets[si];
        // The sheet's start is the stream length before it is appended, and it replaces the zero
        // written in the sheet's global record.
        const quint32 at = quint32(stream.size());
        qToLittleEndian<quint32>(at, stream.data() + boundsheetAt[si]);
        Bytes sheet;
        record(sheet, 0x0809, bof(0x0010));
        int columns = 0;
        for (const FixtureRow &r : s.rows)
            columns = std::max(columns, int(r.size()));
        { Bytes d; d.u32(0); d.u32(quint32(s.rows.size())); d.u16(0); d.u16(columns); d.u16(0); record(sheet, 0x0200, d.b); }
        for (size_t r = 0; r < s.rows.size(); ++r) {
            for (size_t c = 0; c < s.rows[r].size(); ++c) {
                const QVariant &v = s.rows[r][c];
                Bytes d;
                d.u16(int(r));
                d.u16(int(c));
                if (v.typeId() == QMetaType::QString) {
                    d.u16(15);
                    d.u32(quint32(sst.indexOf(v.toString())));
                    record(sheet, 0x00FD, d.b);
                } else if (v.typeId() == QMetaType::QDateTime) {
                    const QDateTime t = v.toDateTime();
                    // Day 0 of the serial number. Noon on 2024-05-01 becomes 45413.5 from
                    // 1899-12-30, and 43951.5 from 1904-01-01.
                    const QDate epoch = dates1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
                    d.u16(16);
                    d.f64(double(epoch.daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0);
                    record(sheet, 0x0203, d.b);
                } else if (v.isValid() && !v.isNull()) {
                    // Anything else that holds a value is stored as a double. A null or invalid
                    // one gets no record, yet its column still counts in the sheet's dimensions.
                    d.u16(15);
                    d.f64(v.toDouble());
                    record(sheet, 0x0203, d.b);
                }
            }
        }
        record(sheet, 0x000A, {});
        stream.append(sheet.b);
    }

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray file = compoundFile(stream);
    return f.write(file) == file.size();
}

} // namespace tyke::test
