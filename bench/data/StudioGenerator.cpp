/*
 * Fills a new SQLite file with an invented photo studio whose added rows follow from the scale,
 * the seed and a fixed "today". generate lets the engine create the schema, reopens the file
 * through plain SQLite, drops the indexes, loads the tables and rebuilds the indexes. Members are
 * drawn in memory before the orders but written after them, because the orders add up the members'
 * totals. One random sequence runs through the main load, so adding, removing or moving a draw
 * changes what follows it. The Insert objects share one error string, and its first entry stops
 * later writes.
 */
#include "data/StudioGenerator.h"

#include "data/NamePools.h"
#include "engine/ChineseCollation.h"
#include "engine/Connection.h"
#include "resources/StartingContent.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace tyke::benchdata {

namespace {

// The studio's "today": 2026-06-15 10:30:00.
constexpr int kRefYear = 2026, kRefMonth = 6, kRefDay = 15;
constexpr int kRefSeconds = 10 * 3600 + 30 * 60;

// splitmix64: tiny, fast and identical on every platform (the standard
// distributions are not), so a seed always gives the same studio.
struct Rng {
    // The whole state of the generator. Helpers take an Rng by reference, since a copy would
    // repeat the same values.
    std::uint64_t s;
    std::uint64_t next()
    {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. For n of zero or less it returns 0 without drawing, so the sequence does
    // not advance.
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    // Both ends are included: between(9, 17) has nine outcomes. When hi is below lo the result is
    // lo.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them to a value from 0
    // up to but not including 1.
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }
    // Favours the head of a list ordered by frequency.
    std::size_t skewed(std::size_t n) { const double u = unit(); return std::min(n - 1, std::size_t(u * u * double(n))); }
};

// Civil date <-> days since 1970-01-01 (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last. For 2026-06-15 the year of the era is 26 and the day of the year 106, which
    // gives day 9602 of era 5 and 20619 days since 1970.
    y -= m <= 2;
    // Integer division truncates toward zero; the adjustment makes it round down for negative
    // years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = int(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int &y, int &m, int &d)
{
    // The inverse of daysFromCivil: 20619 becomes 740087, which is era 5, day 9602, and from there
    // year 26, day 106, and 15 June 2026.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = int(z - era * 146097);
    // Takes the leap days out before dividing by 365, so that the last day of a leap year is not
    // counted into the next year.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the preceding March-based year, so they get one year
    // back.
    y = int(yoe + era * 400) + (m <= 2);
}

// The canonical stored form "yyyy-MM-dd HH:mm:ss".
std::string stamp(std::int64_t day, int seconds = 0)
{
    // The seconds must lie within one day, since nothing carries over into the date: 37800 prints
    // as 10:30:00, but 86400 would print as 24:00:00. Fixed widths make the text sort in time
    // order.
    int y, m, d;
    civilFromDays(day, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}

// The date part of order and voucher codes, such as 20260615.
std::string compactDate(std::int64_t day)
{
    int y, m, d;
    civilFromDays(day, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

// Money is kept to four decimals, ties to even (the default rounding mode).
double money(double v) { return std::nearbyint(v * 10000.0) / 10000.0; }

// Spreads two draws, 128 bits, over the usual groups of 8, 4, 4, 4 and 12 hex digits. The result
// has 38 characters, which with the terminator fits the buffer. Because it draws twice, each call
// also moves the random sequence on.
std::string guid(Rng &r)
{
    char buf[40];
    const std::uint64_t a = r.next(), b = r.next();
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%04X-%012llX}", unsigned(a >> 32), unsigned(a >> 16) & 0xFFFF,
                  unsigned(a) & 0xFFFF, unsigned(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return buf;
}

// The width is a minimum: padded("CP", 7, 4) gives CP0007, while a longer number is written in
// full.
std::string padded(const char *prefix, long long n, int width)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%0*lld", prefix, width, n);
    return buf;
}

// One prepared INSERT, values bound in column order; the first failure is kept
// and every later row is skipped, so the caller checks once per table.
class Insert {
public:
    // Builds the statement from the column list, so the order of that list is the order in which
    // callers must bind. The error string belongs to the caller, must outlive this object and may
    // be shared by several of them.
    Insert(sqlite3 *db, const char *table, std::initializer_list<const char *> columns, std::string *error)
        : m_db(db), m_error(error), m_columns(int(columns.size()))
    {
        std::string sql = std::string("INSERT INTO [") + table + "] (";
        std::string marks;
        bool first = true;
        for (const char *c : columns) {
            sql += (first ? "[" : ", [") + std::string(c) + "]";
            marks += first ? "?" : ", ?";
            first = false;
        }
        sql += ") VALUES (" + marks + ")";
        // A failed prepare leaves the statement null. The recorded error then keeps the binders
        // and row from using it.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_st, nullptr) != SQLITE_OK)
            fail(sql);
    }
    ~Insert() { sqlite3_finalize(m_st); }
    // A copy would finalize the same statement a second time.
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

    // SQLite copies the bytes, because callers pass temporaries such as guid(rng) that may be gone
    // before row runs. The column counter moves on even after an error.
    Insert &text(const std::string &v) { if (ok()) sqlite3_bind_text(m_st, m_next, v.data(), int(v.size()), SQLITE_TRANSIENT); ++m_next; return *this; }
    // No copy is made here, so the characters must stay valid until the row is written. The
    // callers pass literals and entries of constant tables.
    Insert &text(const char *v) { if (ok()) sqlite3_bind_text(m_st, m_next, v, -1, SQLITE_STATIC); ++m_next; return *this; }
    Insert &integer(std::int64_t v) { if (ok()) sqlite3_bind_int64(m_st, m_next, v); ++m_next; return *this; }
    Insert &real(double v) { if (ok()) sqlite3_bind_double(m_st, m_next, v); ++m_next; return *this; }
    Insert &null() { if (ok()) sqlite3_bind_null(m_st, m_next); ++m_next; return *this; }
    // Stores NULL instead of an empty text, as for a product without a size or a stage that was
    // not reached.
    Insert &textOrNull(const std::string &v) { return v.empty() ? null() : text(v); }

    // Writes the bound values and makes the statement ready for the next row. The count check
    // matters because sqlite3_reset keeps old bindings: a forgotten value would silently repeat
    // the one from the previous row. A wrong count sets the error, which also skips the step
    // below.
    void row()
    {
        if (ok() && m_next - 1 != m_columns)
            *m_error = "generator bound " + std::to_string(m_next - 1) + " of " + std::to_string(m_columns) + " values";
        if (ok() && sqlite3_step(m_st) != SQLITE_DONE)
            fail(sqlite3_sql(m_st));
        // A statement must be reset before it can be bound again.
        sqlite3_reset(m_st);
        m_next = 1;
    }

private:
    bool ok() const { return m_error->empty(); }
    // Keeps the first message only, since later ones would hide the cause.
    void fail(const std::string &sql) { if (ok()) *m_error = std::string(sqlite3_errmsg(m_db)) + " [" + sql + "]"; }

    sqlite3 *m_db;
    std::string *m_error;
    sqlite3_stmt *m_st = nullptr;
    int m_columns;
    // SQLite numbers parameters from 1, so after a complete row this stands one past the column
    // count.
    int m_next = 1;
};

// Accepts several statements separated by semicolons and stops at the first that fails. The error
// pointer must not be null.
bool run(sqlite3 *db, const std::string &sql, std::string *error)
{
    char *msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    *error = std::string(msg ? msg : "?") + " [" + sql + "]";
    // The message was allocated by SQLite and has to go back through its own free function.
    sqlite3_free(msg);
    return false;
}

// New IDs start above this value, so they do not collide with rows already in the table. An empty
// table gives 0, and so does a query that fails.
std::int64_t maxId(sqlite3 *db, const char *table)
{
    sqlite3_stmt *st = nullptr;
    std::int64_t v = 0;
    const std::string sql = std::string("SELECT IFNULL(MAX(ID), 0) FROM [") + table + "]";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

struct Staff {
    std::int64_t id;
    std::string name;
};

struct VipType {
    std::int64_t id = 0;
    // A parent must stand before its children in the list, because a child's pedigree is built
    // from the parent's finished one.
    int parent = -1;              // index of the parent type, -1 for a top-level type
    const char *name;
    // Only negative values become NULL; a zero, such as the silver card's credit, is stored as a
    // number.
    double discount, times, account, credited; // negative: the type does not set it
    double exchange;
    std::string pedigree;
};

struct Product {
    std::int64_t id = 0;
    int type;          // index into the product types
    const char *name, *unit, *spec;
    double price;
    bool stocked;
    // A value above zero is what marks a product as a package, and it sets how many shoot rows an
    // order gets.
    int growing;       // packages: shoots per order; 0 for a plain product
};

// Everything about a member that must be known before the orders are made, plus the running totals
// that the orders add. The remaining columns are drawn only when the row is written.
struct Member {
    std::string name, childName, petName, sex, mobile, pyCode, chain;
    std::int64_t createDay = 0;
    int createSeconds = 0;
    // An index into the list of VIP types, not a database ID; -1 means no card.
    int vip = -1;
    // A database ID, unlike vip; 0 means that nobody introduced this member.
    std::int64_t introducer = 0;
    // Totals the orders and vouchers add up.
    int saleNumber = 0;
    // allPayment adds what orders were worth, spent what was actually paid on them, and point only
    // what point vouchers granted.
    double allPayment = 0, firstPayment = 0, latestPayment = 0, point = 0, spent = 0;
    // Day numbers, where -1 means that no order has been made yet.
    std::int64_t firstBuy = -1, latestBuy = -1;
    int firstBuySeconds = 0, latestBuySeconds = 0;
};

// The loops over departments use the literal 5, so a change to this list needs a change there too.
const char *const kDepartments[] = {"前台接待部", "摄影部", "化妆造型部", "设计制作部", "门市销售部"};
// Indexed by (year - 4) modulo 12, so the list must start with the rat: 2020 gives 2016 % 12 = 0.
// The calendar year decides, not the lunar new year.
const char *const kChineseZodiac[] = {"鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗", "猪"};

// Positions matter: members are given cards by index, and the parent numbers 0 and 4 refer to this
// order too.
std::vector<VipType> vipTypes()
{
    return {
        {0, -1, "储值会员", -1, -1, -1, -1, 0, {}},
        {0, 0, "银卡", 95, -1, 1000, 0, 2000, {}},
        {0, 0, "金卡", 90, -1, 3000, 500, 5000, {}},
        {0, 0, "钻石卡", 85, -1, 5000, 1000, 10000, {}},
        {0, -1, "次卡会员", -1, -1, -1, -1, 0, {}},
        {0, 4, "成长年卡", 100, 365, 2000, -1, 3000, {}},
        {0, 4, "季度卡", 100, 90, 800, -1, 1500, {}},
        {0, -1, "普通会员", 100, -1, -1, -1, 0, {}},
    };
}

// Product and catalogue items name their type by position here, and position 6 also decides that a
// catalogue item is stocked.
const char *const kProductTypes[] = {"套系", "相册", "摆台", "框画", "冲印", "服务", "商品"};

// The six packages must stay in front: their count serves both as the range for choosing a package
// and as the index of the first plain product. The position also yields the code, so the seventh
// entry is CP0007.
std::vector<Product> products()
{
    return {
        {0, 0, "百天纪念套系", "套", "", 1688, false, 1},
        {0, 0, "周岁成长套系", "套", "", 2680, false, 1},
        {0, 0, "亲子全家福套系", "套", "", 1980, false, 1},
        {0, 0, "生日派对套系", "套", "", 2280, false, 1},
        {0, 0, "半岁周岁双拍套系", "套", "", 3680, false, 2},
        {0, 0, "成长记录套系(三次)", "套", "", 5880, false, 3},
        {0, 1, "杂志相册", "本", "12寸", 880, false, 0},
        {0, 1, "皮质相册", "本", "14寸", 1280, false, 0},
        {0, 1, "水晶相册", "本", "10寸", 980, false, 0},
        {0, 2, "水晶摆台", "个", "7寸", 198, false, 0},
        {0, 2, "实木摆台", "个", "8寸", 168, false, 0},
        {0, 3, "实木框画", "幅", "16寸", 398, false, 0},
        {0, 3, "油画框", "幅", "24寸", 680, false, 0},
        {0, 4, "精修入册照片", "张", "", 30, false, 0},
        {0, 4, "放大照片", "张", "10寸", 68, false, 0},
        {0, 5, "全部底片", "套", "", 1500, false, 0},
        {0, 5, "化妆造型", "次", "", 200, false, 0},
        {0, 5, "服装加套", "套", "", 150, false, 0},
        {0, 5, "手足印", "套", "", 280, false, 0},
        {0, 6, "台历", "本", "A5", 168, true, 0},
        {0, 6, "挂历", "本", "A3", 198, true, 0},
        {0, 6, "拼图", "盒", "", 98, true, 0},
        {0, 6, "马克杯", "个", "", 58, true, 0},
        {0, 6, "冰箱贴", "个", "", 30, true, 0},
    };
}

// A person's name: surname plus one or two given characters, with its pinyin initials.
void personName(Rng &r, const NameChar &surname, const NameChar *given, std::size_t givenCount,
                std::string &name, std::string &py)
{
    // Name and initials are built side by side so that they match. An entry of the given-name list
    // may itself hold two characters.
    name = surname.text;
    py = surname.initials;
    const int n = r.chance(0.7) ? 2 : 1;
    for (int i = 0; i < n; ++i) {
        const NameChar &g = given[r.skewed(givenCount)];
        name += g.text;
        py += g.initials;
    }
}

std::string mobile(Rng &r)
{
    char digits[16];
    // Leading zeros keep the length fixed: a draw of 1234 becomes 00001234.
    std::snprintf(digits, sizeof digits, "%08d", r.below(100000000));
    return std::string(kMobilePrefixes[r.skewed(kMobilePrefixCount)]) + digits;
}

} // namespace

QString studioReferenceTime()
{
    return QString::fromStdString(stamp(daysFromCivil(kRefYear, kRefMonth, kRefDay), kRefSeconds));
}

namespace {

// Plain products of a grown catalogue: style, material and item with their pinyin
// initials, a size, a code, a 13-digit bar code and prices; IDs follow firstId.
struct Word {
    const char *text, *initials;
};
const Word kStyles[] = {{"经典", "JD"}, {"韩式", "HS"}, {"欧式", "OS"}, {"复古", "FG"}, {"童趣", "TQ"}, {"简约", "JY"},
                        {"森系", "SX"}, {"宫廷", "GT"}};
const Word kMaterials[] = {{"水晶", "SJ"}, {"皮质", "PZ"}, {"实木", "SM"}, {"亚克力", "YKL"}, {"陶瓷", "TC"}, {"金属", "JS"},
                           {"布艺", "BY"}};
struct Item {
    Word word;
    const char *unit;
    int type; // index into the product types
    double price;
};
const Item kItems[] = {{{"相册", "XC"}, "本", 1, 680}, {{"摆台", "BT"}, "个", 2, 168}, {{"框画", "KH"}, "幅", 3, 298},
                       {{"放大照片", "FDZP"}, "张", 4, 48}, {{"台历", "TL"}, "本", 6, 128}, {{"拼图", "PT"}, "盒", 6, 88},
                       {{"马克杯", "MKB"}, "个", 6, 58}, {{"钥匙扣", "YSK"}, "个", 6, 25}};
const char *const kSizes[] = {"6*8", "8*10", "10*12", "12*15", "14*14", "16*20", "20*24", "24*36"};

// Adds the products beyond the fixed list. firstId is the last ID already used, so the first added
// product gets firstId + 1. Names are combined at random and may repeat; the code and bar code
// come from the running number and do not.
void addCatalogueProducts(sqlite3 *db, const StudioScale &scale, std::int64_t firstId, const std::vector<std::int64_t> &typeIds,
                          std::int64_t today, std::string *err)
{
    // Starts its own sequence, still derived from the seed, so a larger catalogue takes no draws
    // from the main one.
    Rng rng{scale.seed ^ 0x5052'4F44'5543'5453ull};
    Insert ins(db, "U_Product", {"ID", "GUID", "Closed", "Code", "BarCode", "PYCode", "List", "Name", "Type", "TypeID", "Spec",
                                 "Unit", "Price", "InPrice", "Point", "Stocks", "Number", "Package", "CanAgio", "Growing",
                                 "CreateDate"}, err);
    // The scale gives the total wanted: 100 products mean 76 added to the fixed 24.
    const int extra = scale.products - int(products().size());
    for (int n = 1; n <= extra; ++n) {
        const Word &style = kStyles[rng.below(int(std::size(kStyles)))];
        const Word &material = kMaterials[rng.below(int(std::size(kMaterials)))];
        // skewed squares a draw between 0 and 1 before scaling it. With eight items, half of the
        // draws land on the first two.
        const Item &item = kItems[rng.skewed(std::size(kItems))];
        const int model = rng.between(1, 99);
        const std::string name = std::string(style.text) + material.text + item.word.text + " " + padded("", model, 2) + "款";
        const std::string py = std::string(style.initials) + material.initials + item.word.initials + padded("", model, 2);
        // EAN-13 style: a studio prefix and the running number.
        const std::string barCode = "69" + padded("", 2026000000LL + n, 11);
        // The factor runs from 0.6 to just under 1.6, so an album listed at 680 costs between 408
        // and 1088.
        const double price = money(item.price * (0.6 + rng.unit()));
        // Type 6 is settled without a draw; the others are stocked four times in ten.
        const bool stocked = item.type == 6 || rng.chance(0.4);
        const std::int64_t id = firstId + n;
        // The chain must follow the column list above. Flags are written as -1 for yes and 0 for
        // no.
        ins.integer(id).text(guid(rng)).integer(0).text(padded("SP", n, 6)).text(barCode).text(py).integer(int(id))
            .text(name).text(kProductTypes[item.type]).integer(typeIds[std::size_t(item.type)])
            .text(kSizes[rng.below(int(std::size(kSizes)))]).text(item.unit).real(price).real(money(price * 0.35))
            .real(std::floor(price * 2)).integer(stocked ? -1 : 0).real(stocked ? rng.between(0, 800) : 0).integer(0)
            .integer(-1).integer(0).text(stamp(today - rng.between(30, 2000))).row();
    }
}

} // namespace

// Returns false with a reason on failure and leaves the partly filled file in place, so removing
// it is the caller's task. The path must not exist beforehand.
bool StudioGenerator::generate(const QString &path, QString *error) const
{
    auto failWith = [&](const std::string &why) {
        if (error)
            *error = QString::fromStdString(why);
        return false;
    };
    if (QFileInfo::exists(path))
        return failWith("file exists: " + path.toStdString());
    {
        // The engine creates the file: real schema, starting content, version.
        QString why;
        // The connection lives only in this block, so it goes out of scope before the file is
        // opened again below.
        auto c = Connection::open(path, mainDatabaseDefinition(), nullptr, &why);
        if (!c)
            return failWith("cannot create the studio file: " + why.toStdString());
    }

    sqlite3 *db = nullptr;
    const QByteArray p = path.toUtf8();
    // Without the create flag a missing file is an error. SQLite can hand back a handle even when
    // opening fails, which is why the failure branch closes it too.
    if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return failWith("cannot open the new file");
    }
    // Closes the database on every return below. The Insert objects live in inner blocks and
    // finalize their statements earlier.
    struct Closer {
        sqlite3 *db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{db};

    // Indexes of sorted lists are built in the engine's text order.
    if (!collation::registerOn(db))
        return failWith("cannot register the text order");
    std::string err;
    // A throwaway build: no journal, no syncs. Indexes are dropped for the load
    // and rebuilt from their own definitions afterwards (much faster than
    // maintaining them row by row).
    if (!run(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;", &err))
        return failWith(err);
    std::vector<std::pair<std::string, std::string>> indexes;
    {
        sqlite3_stmt *st = nullptr;
        // Indexes that SQLite makes for UNIQUE or PRIMARY KEY have no SQL text and cannot be
        // dropped, so they are left out and stay active during the load.
        sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            indexes.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                                 reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        // The list is read to its end and the query closed before anything is dropped, since an
        // open read of the schema would get in the way of DROP INDEX.
        sqlite3_finalize(st);
    }
    // One transaction spans the whole load, so SQLite does not commit row by row. With the journal
    // off there is no rollback to count on: a failed build can only be thrown away.
    if (!run(db, "BEGIN", &err))
        return failWith(err);
    for (const auto &ix : indexes)
        if (!run(db, "DROP INDEX [" + ix.first + "]", &err))
            return failWith(err);

    // The main sequence. Only the extra catalogue products draw from another one.
    Rng rng{m_scale.seed};
    const std::int64_t today = daysFromCivil(kRefYear, kRefMonth, kRefDay);
    // A time from 9:00 to 20:00, both included.
    auto officeSeconds = [&] { return rng.between(9 * 3600, 20 * 3600); };

    // Departments and staff.
    std::vector<Staff> staff;
    {
        Insert dep(db, "U_Department", {"ID", "GUID", "Closed", "ParentID", "Pedigree", "List", "Code", "Name", "CreateDate"}, &err);
        // Kept for the staff below, who refer to departments by this base plus their position.
        const std::int64_t base = maxId(db, "U_Department");
        for (int i = 0; i < 5; ++i) {
            const std::int64_t id = base + i + 1;
            // A pedigree lists the IDs from the root down to the row itself, with commas on both
            // ends, so a top-level row holds just its own ID.
            dep.integer(id).text(guid(rng)).integer(0).integer(0).text("," + std::to_string(id) + ",").integer(i + 1)
                .text(padded("D", i + 1, 2)).text(kDepartments[i]).text(stamp(today - 3000)).row();
        }
        Insert per(db, "U_Personnel", {"ID", "GUID", "Closed", "Code", "PYCode", "List", "Name", "Sex", "Birthday", "Mobel",
                                       "DepartmentID", "Department", "LoginName", "CreateDate"}, &err);
        const std::int64_t pbase = maxId(db, "U_Personnel");
        for (int i = 0; i < 24; ++i) {
            std::string name, py;
            personName(rng, kSurnames[rng.skewed(kSurnameCount)], kAdultGiven, kAdultGivenCount, name, py);
            const std::int64_t id = pbase + i + 1;
            // The department ID and the copied department name use the same i % 5, so they agree:
            // i = 7 gives base + 3 and the third name. The running number at the end keeps login
            // names distinct when initials repeat.
            per.integer(id).text(guid(rng)).integer(0).text(padded("P", i + 1, 3)).text(py).integer(i + 1).text(name)
                .text(rng.chance(0.7) ? "女" : "男").text(stamp(today - rng.between(20 * 365, 45 * 365)))
                .text(mobile(rng)).integer(base + 1 + i % 5).text(kDepartments[i % 5]).text(py + std::to_string(i + 1))
                .text(stamp(today - 3000)).row();
            staff.push_back({id, name});
        }
    }
    // The returned reference stays valid because the staff list no longer changes once it is
    // filled.
    auto anyStaff = [&]() -> const Staff & { return staff[std::size_t(rng.below(int(staff.size())))]; };

    // VIP types: a small tree.
    std::vector<VipType> vips = vipTypes();
    {
        Insert ins(db, "U_VIPType", {"ID", "GUID", "Closed", "ParentID", "Pedigree", "List", "Code", "Name", "Discount",
                                     "Times", "Account", "Credited", "Exchange", "CreateDate"}, &err);
        const std::int64_t base = maxId(db, "U_VIPType");
        for (std::size_t i = 0; i < vips.size(); ++i) {
            VipType &v = vips[i];
            v.id = base + std::int64_t(i) + 1;
            // Appends the own ID to the parent's pedigree. Starting from an empty table, the gold
            // card has ID 3 under parent 1 and gets ",1,3,".
            v.pedigree = (v.parent < 0 ? std::string(",") : vips[std::size_t(v.parent)].pedigree) + std::to_string(v.id) + ",";
            ins.integer(v.id).text(guid(rng)).integer(0).integer(v.parent < 0 ? 0 : vips[std::size_t(v.parent)].id)
                .text(v.pedigree).integer(int(i) + 1).text(padded("V", std::int64_t(i) + 1, 2)).text(v.name);
            // Binds four columns in the order discount, times, account, credited, with a NULL
            // wherever the type sets nothing.
            for (double x : {v.discount, v.times, v.account, v.credited})
                x < 0 ? ins.null() : ins.real(x);
            ins.real(v.exchange).text(stamp(today - 3000)).row();
        }
    }

    // Product types and products (packages first).
    std::vector<Product> prods = products();
    std::vector<std::int64_t> typeIds;
    {
        Insert types(db, "U_ProductType", {"ID", "GUID", "Closed", "ParentID", "Pedigree", "List", "Code", "Name", "CreateDate"}, &err);
        const std::int64_t tbase = maxId(db, "U_ProductType");
        for (std::size_t i = 0; i < std::size(kProductTypes); ++i) {
            const std::int64_t id = tbase + std::int64_t(i) + 1;
            typeIds.push_back(id);
            types.integer(id).text(guid(rng)).integer(0).integer(0).text("," + std::to_string(id) + ",").integer(int(i) + 1)
                .text(padded("T", std::int64_t(i) + 1, 2)).text(kProductTypes[i]).text(stamp(today - 3000)).row();
        }
        Insert ins(db, "U_Product", {"ID", "GUID", "Closed", "Code", "List", "Name", "Type", "TypeID", "Spec", "Unit",
                                     "Price", "InPrice", "Point", "Stocks", "Number", "Package", "CanAgio", "Growing", "CreateDate"}, &err);
        const std::int64_t base = maxId(db, "U_Product");
        for (std::size_t i = 0; i < prods.size(); ++i) {
            Product &pr = prods[i];
            pr.id = base + std::int64_t(i) + 1;
            // The purchase price is 30 percent of the price and the points are twice the price,
            // rounded down: 880 gives 264 and 1760.
            ins.integer(pr.id).text(guid(rng)).integer(0).text(padded("CP", std::int64_t(i) + 1, 4)).integer(int(i) + 1)
                .text(pr.name).text(kProductTypes[pr.type]).integer(typeIds[std::size_t(pr.type)]).textOrNull(pr.spec)
                .text(pr.unit).real(money(pr.price)).real(money(pr.price * 0.3)).real(std::floor(pr.price * 2))
                .integer(pr.stocked ? -1 : 0).real(pr.stocked ? 500 : 0).integer(pr.growing > 0 ? -1 : 0).integer(-1)
                .integer(pr.growing).text(stamp(today - 3000)).row();
        }
        // A grown catalogue, from a generator of its own so the rest of the studio stays as it is.
        if (err.empty() && m_scale.products > int(prods.size()))
            addCatalogueProducts(db, m_scale, base + std::int64_t(prods.size()), typeIds, today, &err);
    }
    const int packageCount = int(std::count_if(prods.begin(), prods.end(), [](const Product &x) { return x.growing > 0; }));

    // Members: who they are and when they joined (ascending with the ID).
    const int memberCount = std::max(1, m_scale.members);
    // Members are written last, but their IDs are fixed here, because orders and introductions
    // refer to them before the rows exist.
    const std::int64_t memberBase = maxId(db, "U_Member");
    const std::int64_t firstJoin = today - 8 * 365;
    std::vector<Member> members(static_cast<std::size_t>(memberCount));
    std::vector<std::int64_t> joinDays(static_cast<std::size_t>(memberCount));
    for (int i = 0; i < memberCount; ++i) {
        Member &m = members[std::size_t(i)];
        const NameChar &surname = kSurnames[rng.skewed(kSurnameCount)];
        personName(rng, surname, kAdultGiven, kAdultGivenCount, m.name, m.pyCode);
        std::string childPy;
        personName(rng, rng.chance(0.85) ? surname : kSurnames[rng.skewed(kSurnameCount)], kChildGiven, kChildGivenCount,
                   m.childName, childPy);
        m.petName = kPetNames[rng.below(int(kPetNameCount))];
        m.sex = rng.chance(0.5) ? "男" : "女";
        m.mobile = mobile(rng);
        // Spreads the joining days evenly from eight years ago up to yesterday. They never
        // decrease as i grows, which the binary search in joinDays below depends on.
        m.createDay = firstJoin + std::int64_t(i) * (today - 1 - firstJoin) / memberCount;
        m.createSeconds = officeSeconds();
        joinDays[std::size_t(i)] = m.createDay;
        const double v = rng.unit();
        // Cumulative limits: 15 percent have no card, 35 percent are ordinary members, and silver,
        // gold and diamond take 20, 12 and 8 percent, leaving 6 for the yearly and 4 for the
        // quarterly card. Indexes 0 and 4 are only headings and are not given out.
        m.vip = v < 0.15 ? -1 : v < 0.50 ? 7 : v < 0.70 ? 1 : v < 0.82 ? 2 : v < 0.90 ? 3 : v < 0.96 ? 5 : 6;
        if (i > 0 && rng.chance(0.1)) {
            // Picks someone earlier in the list, whose own chain is already final, so
            // introductions cannot form a circle. If member 1 introduced 3 and 3 introduced 5,
            // member 5 gets ",1,3,".
            const int intro = rng.below(i);
            m.introducer = memberBase + intro + 1;
            const std::string &up = members[std::size_t(intro)].chain;
            m.chain = (up.empty() ? std::string(",") : up) + std::to_string(m.introducer) + ",";
        }
    }

    // Orders with shoots, lines and their vouchers, in date order.
    const int orderCount = std::max(0, m_scale.orders);
    // Vouchers alternate between cash and points. With 1000 orders and 500 vouchers the stride is
    // 4: remainder 0 gives 250 cash vouchers and remainder 1 gives 250 point vouchers. The minimum
    // of 2 keeps the two remainders apart, so an order has at most one voucher.
    const int stride = m_scale.vouchers > 0 ? std::max(2, int(std::lround(2.0 * orderCount / m_scale.vouchers))) : 0;
    {
        Insert sale(db, "U_Sale", {"ID", "GUID", "Closed", "Code", "CreateDate", "OperatorID", "Operator", "SalesID", "Sales",
                                   "Inspected", "InspectorID", "Inspector", "InspectingState", "SubmitDate", "InspectedDate",
                                   "NameID", "Name", "PackageID", "Package", "ChildName", "Sex", "Mobile", "StandardMoney",
                                   "AccountPayable", "AccountPaid", "NonPayment", "CashIn", "Account", "Credited", "Point",
                                   "Cost", "GrossProfit", "DresserID", "Dresser", "Got"}, &err);
        Insert shoot(db, "U_SaleD", {"ID", "GUID", "Closed", "MasterID", "List", "OperatorID", "SelectionID", "DesignerID",
                                     "GetterID", "CameristID", "Operator", "Selection", "Designer", "Getter", "Camerist",
                                     "ReserveDate", "TakeDate", "SelectDate", "DesignDate", "PublishedDate", "GetDate"}, &err);
        Insert line(db, "U_SaleP", {"ID", "GUID", "Closed", "MasterID", "List", "NameID", "TypeID", "Stocks", "InPrice",
                                    "IsPackage", "Code", "Name", "Spec", "Unit", "Number", "Price", "Discount", "Amount"}, &err);
        Insert cash(db, "U_CashIn", {"ID", "GUID", "Closed", "Code", "CreateDate", "OperatorID", "Operator", "SalesID", "Sales",
                                     "Inspected", "InspectorID", "Inspector", "InspectingState", "SubmitDate", "InspectedDate",
                                     "NameID", "Name", "Type", "CashInDate", "StandardMoney"}, &err);
        Insert point(db, "U_Point", {"ID", "GUID", "Closed", "Code", "CreateDate", "OperatorID", "Operator", "SalesID", "Sales",
                                     "Inspected", "InspectorID", "Inspector", "InspectingState", "SubmitDate", "InspectedDate",
                                     "MemberID", "Member", "Name", "Type", "Point"}, &err);
        Insert link(db, "R_Point", {"PointID", "MemberID", "CashInID", "SaleID"}, &err);

        const std::int64_t saleBase = maxId(db, "U_Sale"), shootBase = maxId(db, "U_SaleD"), lineBase = maxId(db, "U_SaleP");
        const std::int64_t cashBase = maxId(db, "U_CashIn"), pointBase = maxId(db, "U_Point");
        std::int64_t shootId = shootBase, lineId = lineBase, cashId = cashBase, pointId = pointBase;
        const std::int64_t firstOrder = today - 6 * 365;
        std::int64_t codeDay = -1;
        int codeSeq = 0;
        for (int k = 0; k < orderCount && err.empty(); ++k) {
            // Spreads the orders over six years up to today, never going back a day. The daily
            // code numbers and the members' first and latest purchase rely on that order.
            const std::int64_t day = firstOrder + std::int64_t(k) * (today - firstOrder + 1) / std::max(1, orderCount);
            // Orders of the last day stop at the reference time of 10:30, so they do not lie in
            // the future.
            const int seconds = day == today ? rng.between(9 * 3600, kRefSeconds) : officeSeconds();
            // Numbering restarts with each new day, so the first order of 2026-06-15 is
            // NO202606150001.
            codeSeq = day == codeDay ? codeSeq + 1 : 1;
            codeDay = day;
            // Only members who had joined by then can order.
            const int joined = int(std::upper_bound(joinDays.begin(), joinDays.end(), day) - joinDays.begin());
            // joined counts the members who had registered on or before this day, and they are the
            // first ones in the list. The lower bound of 1 keeps the index valid.
            const int mi = rng.below(std::max(1, joined));
            Member &m = members[std::size_t(mi)];
            const std::int64_t memberId = memberBase + mi + 1;
            // On the day a family joins, its first order comes after it was registered.
            const int orderSeconds = day == m.createDay ? std::max(seconds, std::min(m.createSeconds + 600, 21 * 3600)) : seconds;
            const std::string when = stamp(day, orderSeconds);
            const std::int64_t saleId = saleBase + k + 1;
            const Staff &sales = anyStaff();
            const Staff &op = anyStaff();

            // Product lines: a package with extras, or a free selection.
            const int pkg = rng.chance(0.6) ? int(rng.skewed(std::size_t(packageCount))) : -1;
            // A percentage to be paid: 90 means ten percent off. Members without a card, or whose
            // type sets no discount, pay 100.
            const double discount = m.vip >= 0 && vips[std::size_t(m.vip)].discount > 0 ? vips[std::size_t(m.vip)].discount : 100;
            double standard = 0, payable = 0, cost = 0;
            int list = 0;
            // Writes one line and adds it to the three sums. The discount applies to plain
            // products only: one album at 880 for a gold member adds 880 to standard, 792 to
            // payable and 264 to cost.
            auto addLine = [&](const Product &pr, double number, bool isPackage) {
                const double amount = money(pr.price * number * (isPackage ? 1.0 : discount / 100.0));
                const double inPrice = money(pr.price * 0.3 * number);
                standard += money(pr.price * number);
                payable += amount;
                cost += inPrice;
                // The product IDs are consecutive, so subtracting the first one gives back the
                // code stored in the product table.
                line.integer(++lineId).text(guid(rng)).integer(0).integer(saleId).integer(++list).integer(pr.id)
                    .integer(typeIds[std::size_t(pr.type)]).integer(pr.stocked ? -1 : 0).real(inPrice)
                    .integer(isPackage ? -1 : 0).text(padded("CP", pr.id - prods.front().id + 1, 4)).text(pr.name)
                    .textOrNull(pr.spec).text(pr.unit).real(number).real(money(pr.price)).real(isPackage ? 100 : discount)
                    .real(amount).row();
            };
            if (pkg >= 0)
                addLine(prods[std::size_t(pkg)], 1, true);
            // Without a package at least one product is chosen, so no order is left without lines.
            const int extras = pkg >= 0 ? rng.between(0, 2) : rng.between(1, 4);
            for (int e = 0; e < extras; ++e) {
                const Product &pr = prods[std::size_t(packageCount + rng.below(int(prods.size()) - packageCount))];
                // Comparing with a std::string compares the characters; two char pointers would
                // compare addresses. Products counted in prints come in batches of 5 to 30.
                addLine(pr, pr.unit == std::string("张") ? rng.between(5, 30) : rng.between(1, 2), false);
            }
            payable = money(payable);
            // Four orders in five are paid in full. The others pay 30 to 90 percent in whole
            // units: half of 836 is 418.
            const double paid = rng.chance(0.8) ? payable : money(std::floor(payable * rng.between(30, 90) / 100.0));

            // Shoots and their stages; a stage not reached by today stays empty.
            const int shoots = pkg >= 0 ? prods[std::size_t(pkg)].growing : 1;
            bool allGot = true;
            for (int s = 0; s < shoots; ++s) {
                // The first shoot falls 1 to 20 days after the order. The second comes 60 to 120
                // days later than that range, the third 120 to 240.
                std::int64_t d = day + rng.between(1, 20) + s * rng.between(60, 120);
                std::string dates[6];
                // The least and most days between a stage and the one before it, in the order of
                // the six date columns. The first two rows are zero, so reservation and shoot
                // share a day, and below also the booked time.
                const int gaps[6][2] = {{0, 0}, {0, 0}, {3, 10}, {3, 14}, {5, 20}, {1, 15}};
                bool reached = true;
                // Full or half hours from 9:00 to 17:30.
                const int booked = rng.between(9, 17) * 3600 + rng.below(2) * 1800;
                for (int st = 0; st < 6; ++st) {
                    // The day only moves forward and reached is not set back to true, so after one
                    // stage beyond today the later ones stay empty as well. A shoot five days ago
                    // with selection due seven days later has only its first two dates.
                    d += rng.between(gaps[st][0], gaps[st][1]);
                    // The reservation itself may lie ahead; everything after it only once done.
                    if (st > 0 && d > today)
                        reached = false;
                    if (reached)
                        dates[st] = stamp(d, st < 2 ? booked : officeSeconds());
                }
                // The last stage is the collection. The order counts as collected only if no shoot
                // lacks that date.
                if (dates[5].empty())
                    allGot = false;
                const Staff &sel = anyStaff(), &des = anyStaff(), &get = anyStaff(), &cam = anyStaff();
                shoot.integer(++shootId).text(guid(rng)).integer(0).integer(saleId).integer(s + 1).integer(op.id)
                    .integer(sel.id).integer(des.id).integer(get.id).integer(cam.id).text(op.name).text(sel.name)
                    .text(des.name).text(get.name).text(cam.name);
                for (const std::string &t : dates)
                    shoot.textOrNull(t);
                shoot.row();
            }

            // One point for ten units of the payable sum, rounded down: 836 gives 83.
            const double points = std::floor(payable / 10.0);
            const bool withCash = stride > 0 && k % stride == 0;
            const bool withPoint = stride > 0 && k % stride == 1;
            const Staff &dresser = anyStaff();
            // AccountPaid holds the payment whether or not a voucher follows, while CashIn and
            // Point are filled only when the matching voucher is written below. A free selection
            // stores package ID 0.
            sale.integer(saleId).text(guid(rng)).integer(0).text("NO" + compactDate(day) + padded("", codeSeq, 4)).text(when)
                .integer(op.id).text(op.name).integer(sales.id).text(sales.name).integer(-1).integer(sales.id).text(sales.name)
                .text("已审核通过").text(when).text(when).integer(memberId).text(m.name)
                .integer(pkg >= 0 ? prods[std::size_t(pkg)].id : 0).text(pkg >= 0 ? prods[std::size_t(pkg)].name : "自选")
                .text(m.childName).text(m.sex).text(m.mobile).real(money(standard)).real(payable).real(paid)
                .real(money(payable - paid)).real(withCash ? paid : 0).real(0).real(0).real(withPoint ? points : 0)
                .real(money(cost)).real(money(payable - cost)).integer(dresser.id).text(dresser.name).integer(allGot ? -1 : 0).row();

            if (withCash) {
                ++cashId;
                cash.integer(cashId).text(guid(rng)).integer(0).text("SK" + compactDate(day) + padded("", codeSeq, 4)).text(when)
                    .integer(op.id).text(op.name).integer(sales.id).text(sales.name).integer(-1).integer(sales.id)
                    .text(sales.name).text("已审核通过").text(when).text(when).integer(memberId).text(m.name).text("消费收款")
                    .text(when).real(paid).row();
                // Ties the cash voucher to its order. Columns run point, member, cash, sale, and
                // the unused point column holds 0 here, not NULL.
                link.integer(0).null().integer(cashId).integer(saleId).row();
            }
            if (withPoint) {
                ++pointId;
                point.integer(pointId).text(guid(rng)).integer(0).text("JF" + compactDate(day) + padded("", codeSeq, 4)).text(when)
                    .integer(op.id).text(op.name).integer(sales.id).text(sales.name).integer(-1).integer(sales.id)
                    .text(sales.name).text("已审核通过").text(when).text(when).integer(memberId).text(m.name)
                    .text("会员消费奖励积分").text("消费奖励").real(points).row();
                link.integer(pointId).null().null().integer(saleId).row();
                // Counted only along with a voucher, so the member's points equal the sum of the
                // point vouchers.
                m.point += points;
            }

            ++m.saleNumber;
            m.allPayment += payable;
            m.spent += paid;
            // Orders arrive in day order, so the first one seen falls on the earliest day; the
            // latest values are simply overwritten each time.
            if (m.firstBuy < 0) {
                m.firstBuy = day;
                m.firstBuySeconds = orderSeconds;
                m.firstPayment = payable;
            }
            m.latestBuy = day;
            m.latestBuySeconds = orderSeconds;
            m.latestPayment = payable;
        }
    }
    // Checked after the block, when the five order statements have been finalized.
    if (!err.empty())
        return failWith(err);

    // Members last, with the totals their orders added up.
    {
        Insert ins(db, "U_Member", {"ID", "GUID", "Closed", "Code", "PYCode", "CreateDate", "OperatorID", "Operator", "SalesID",
                                    "Sales", "PersonnelID", "Personnel", "Inspected", "InspectorID", "Inspector",
                                    "InspectingState", "SubmitDate", "InspectedDate", "Name", "ChildName", "PetName", "Sex",
                                    "Birthday", "Horoscope", "Age", "Mobile", "Tel", "Address", "Area", "Country", "Province",
                                    "City", "ZIP", "SendBirthday", "IntroducerID", "IntroducerIDs", "Introducer", "VIPTypeID",
                                    "VIPType", "VIPNO", "VIPDate", "VIPUse", "Account", "Times", "Discount", "Credited",
                                    "AvailableCredited", "Point", "IntroPoint", "SaleNumber", "FirstBuyDate", "LatestBuyDate",
                                    "FirstPayment", "LatestPayment", "AllPayment", "LatestTouchDate", "NextTouchDate"}, &err);
        for (int i = 0; i < memberCount && err.empty(); ++i) {
            const Member &m = members[std::size_t(i)];
            const std::int64_t id = memberBase + i + 1;
            const std::string created = stamp(m.createDay, m.createSeconds);
            const Staff &op = anyStaff();
            const Staff &keeper = anyStaff();
            // Children from newborn to twelve years old, born by the time the
            // family joined (or soon after: maternity and newborn shoots).
            const int youngest = int(std::clamp<std::int64_t>(today - m.createDay - 180, 0, 12 * 365));
            const int ageDays = rng.between(youngest, 12 * 365 + 2);
            const std::int64_t birthDay = today - ageDays;
            int by, bm, bd;
            civilFromDays(birthDay, by, bm, bd);
            // Takes a year off while the birthday is still ahead: born on 2020-08-01 the child is
            // 5 on the reference date, born on 2020-06-15 already 6.
            const int age = kRefYear - by - ((kRefMonth < bm || (kRefMonth == bm && kRefDay < bd)) ? 1 : 0);
            const std::string district = kDistricts[rng.skewed(kDistrictCount)];
            const std::string address = district + kStreets[rng.below(int(kStreetCount))] + std::to_string(rng.between(1, 300)) + "号";
            ins.integer(id).text(guid(rng)).integer(0).text(padded("HY", id, 6)).text(m.pyCode).text(created).integer(op.id)
                .text(op.name).integer(keeper.id).text(keeper.name).integer(keeper.id).text(keeper.name).integer(-1)
                .integer(op.id).text(op.name).text("已审核通过").text(created).text(created).text(m.name).text(m.childName)
                .text(m.petName).text(m.sex).text(stamp(birthDay)).text(kChineseZodiac[((by - 4) % 12 + 12) % 12]).integer(age)
                .text(m.mobile);
            // Both branches bind something, since a skipped column would shift the values after
            // it.
            rng.chance(0.2) ? ins.text("0755-" + std::to_string(rng.between(20000000, 89999999))) : ins.null();
            ins.text(address).text(district).text("中国").text("广东省").text("深圳市").text("518000").integer(-1);
            // Subtracting the base and 1 turns the introducer's ID back into a list index. Three
            // columns are bound either way.
            if (m.introducer > 0)
                ins.integer(m.introducer).text(m.chain).text(members[std::size_t(m.introducer - memberBase - 1)].name);
            else
                ins.null().null().null();
            // The two branches must bind the same ten columns, from the VIP type to the available
            // credit.
            if (m.vip >= 0) {
                const VipType &v = vips[std::size_t(m.vip)];
                const double opening = v.account > 0 ? v.account * rng.between(1, 3) : 0;
                // The balance is the opening amount less 30 percent of what was paid, but not
                // below zero: 6000 with 5000 spent leaves 4500.
                const double account = opening > 0 ? money(std::max(0.0, opening - m.spent * 0.3)) : 0;
                ins.integer(v.id).text(v.name).text(padded("8", id, 7)).text(stamp(m.createDay)).integer(rng.chance(0.95) ? -1 : 0)
                    .real(account);
                v.times > 0 ? ins.real(v.times) : ins.null();
                ins.real(v.discount > 0 ? v.discount : 100);
                // The available part is drawn in tenths of the limit, so a limit of 500 can leave
                // 350. A limit of zero is written as NULL here.
                if (v.credited > 0)
                    ins.real(v.credited).real(money(v.credited * rng.between(0, 10) / 10.0));
                else
                    ins.null().null();
            } else {
                ins.null().null().null().null().integer(0).null().null().real(100).null().null();
            }
            ins.real(m.point).real(0).integer(m.saleNumber);
            // Someone who never ordered gets four NULLs and a total of 0.
            if (m.firstBuy >= 0)
                ins.text(stamp(m.firstBuy, m.firstBuySeconds)).text(stamp(m.latestBuy, m.latestBuySeconds))
                    .real(money(m.firstPayment)).real(money(m.latestPayment)).real(money(m.allPayment));
            else
                ins.null().null().null().null().real(0);
            if (rng.chance(0.3)) {
                // The last contact is not placed before the day the member joined.
                const std::int64_t touched = std::max(m.createDay, today - rng.between(0, 365));
                ins.text(stamp(touched, officeSeconds()));
                rng.chance(0.5) ? ins.text(stamp(today + rng.between(-30, 60))) : ins.null();
            } else {
                ins.null().null();
            }
            ins.row();
        }
    }
    if (!err.empty())
        return failWith(err);

    // Runs the saved definitions inside the same transaction. Sorting the text columns needs the
    // text order registered on this connection earlier.
    for (const auto &ix : indexes)
        if (!run(db, ix.second, &err))
            return failWith(err);
    // The commit has to come first, because SQLite does not switch to or from WAL mode inside a
    // transaction. The truncating checkpoint afterwards leaves the data in the main file, which
    // the cache then renames by itself.
    if (!run(db, "COMMIT", &err))
        return failWith(err);
    // Back to the log mode the engine uses, so the first open does not rewrite the file.
    if (!run(db, "PRAGMA journal_mode=WAL; PRAGMA wal_checkpoint(TRUNCATE);", &err))
        return failWith(err);
    return true;
}

} // namespace tyke::benchdata
