/*
 * Checks two text conversions against fixed tables, without a database. Calendar dates go through
 * lunarDateOf, whose optional result feeds the birthday text and the zodiac text. Chinese names go
 * through PinyinInitials and come back as capital initials.
 */
#include "members/LunarCalendar.h"
#include "foundation/PinyinInitials.h"

#include <gtest/gtest.h>

using namespace tyke;

TEST(LunarCalendar, KnownDates)
{
    // Year name and zodiac change at the lunar new year, not on 1 January: 2009-01-25 is still 子鼠,
    // the next day 丑牛. A leap month repeats the month's number and puts 闰 before the year name.
    struct Case {
        QDate date;
        const char *lunar;
        const char *zodiac;
    } cases[] = {
        {QDate(2009, 3, 5), "己丑年2月9日", "丑牛"},
        {QDate(2009, 1, 25), "戊子年12月30日", "子鼠"},   // eve of the new year
        {QDate(2009, 1, 26), "己丑年1月1日", "丑牛"},     // new year's day
        {QDate(2024, 2, 9), "癸卯年12月30日", "卯兔"},
        {QDate(2024, 2, 10), "甲辰年1月1日", "辰龙"},
        {QDate(1984, 2, 2), "甲子年1月1日", "子鼠"},
        {QDate(2000, 2, 5), "庚辰年1月1日", "辰龙"},
        {QDate(2023, 3, 22), "闰癸卯年2月1日", "卯兔"},   // leap second month
        {QDate(2020, 5, 23), "闰庚子年4月1日", "子鼠"},   // leap fourth month
        {QDate(2017, 7, 23), "闰丁酉年6月1日", "酉鸡"},
        {QDate(2012, 12, 31), "壬辰年11月19日", "辰龙"},
    };
    for (const auto &c : cases) {
        const auto d = lunarDateOf(c.date);
        // Stops the test before an empty result is dereferenced below.
        ASSERT_TRUE(d.has_value()) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(lunarBirthdayText(*d), QString::fromUtf8(c.lunar)) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(zodiacText(d->zodiac()), QString::fromUtf8(c.zodiac)) << c.date.toString(Qt::ISODate).toStdString();
    }
    EXPECT_FALSE(lunarDateOf(QDate()).has_value());
}

TEST(LunarCalendar, CycleNames)
{
    EXPECT_EQ(sexagenaryYearName(0), QStringLiteral("甲子"));
    EXPECT_EQ(sexagenaryYearName(59), QStringLiteral("癸亥"));
    // Indexes run from 0 to 59; 60 gives an empty string and does not wrap round to 甲子.
    EXPECT_EQ(sexagenaryYearName(60), QString());
    EXPECT_EQ(zodiacText(11), QStringLiteral("亥猪"));
}

TEST(PinyinInitials, SurnamesAndMixedText)
{
    // Characters that are not Chinese pass through unchanged, with case and blanks kept.
    struct Case {
        const char *text;
        const char *initials;
    } cases[] = {
        {"张三", "ZS"},       {"王小明", "WXM"}, {"李娜", "LN"},   {"刘德华", "LDH"},
        {"陈静", "CJ"},       {"杨洋", "YY"},    {"赵敏", "ZM"},   {"黄蓉", "HR"},
        {"周杰伦", "ZJL"},    {"吴亦凡", "WYF"}, {"徐", "X"},      {"孙悟空", "SWK"},
        {"张三a1", "ZSa1"},   {"Tom 李", "Tom L"}, {"", ""},       {"宝宝(2)", "BB(2)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PinyinInitials(QString::fromUtf8(c.text)), QString::fromUtf8(c.initials)) << c.text;
}
