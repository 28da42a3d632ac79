// Birthday greetings: queued once a day at or after the set time, one per member or
// one for all, in one transaction with the day they were queued for.
#include "SmsStudio.h"

#include <gtest/gtest.h>

using namespace tyke;
using namespace tyke::test;

namespace {

// Six members are set up around 15 June so that only the first two qualify that day. Each of the
// other four fails for one reason, so an extra row in the store points to the condition that was
// missed.
struct GreetingStudio : SmsStudio {
    GreetingStudio()
    {
        addAccount(1);
        // The tests compare the complete store, so members and companies that were there before
        // would spoil the expected lists.
        main.exec(QStringLiteral("DELETE FROM U_Member"));
        main.exec(QStringLiteral("DELETE FROM U_Company"));
        main.exec(QStringLiteral("INSERT INTO U_Company (ID, Closed, Name) VALUES (1, 0, '小脚丫儿童摄影')"));
        addMember(1, "张小宝", "2020-06-15", "13800000001");
        addMember(2, "李乐乐", "2019-06-15", "13800000002");
        addMember(3, "王不要", "2020-06-15", "13800000003", 0);            // greetings refused
        addMember(4, "赵已关", "2020-06-15", "13800000004", -1, -1);       // closed
        addMember(5, "孙明天", "2020-06-16", "13800000005");               // tomorrow
        addMember(6, "周无号", "2020-06-15", "");                          // no mobile number
        setSetting("UseSendBirthday", QStringLiteral("True"));
        setSetting("SendBirthdayTimes", QStringLiteral("09:00"));
        setSetting("SendBirthdayAccount", QStringLiteral("1"));
        setSetting("SendBirthdayMessage", QStringLiteral("[会员姓名]您好！[单位名称]祝宝宝生日快乐！"));
        dm->LoadSettings();
    }
    // Yes is -1 and no is 0 in these columns, so by default a member accepts greetings and is not
    // closed. Each arg call fills the lowest-numbered places still open, so the calls must keep
    // the order %1 to %6.
    void addMember(int id, const char *name, const char *birthday, const char *mobile, int send = -1, int closed = 0)
    {
        main.exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, Birthday, Mobile, SendBirthday) VALUES (%1, %2, '%3', #%4#, '%5', %6)")
                      .arg(id)
                      .arg(closed)
                      .arg(QString::fromUtf8(name), QString::fromLatin1(birthday), QString::fromLatin1(mobile))
                      .arg(send));
    }
    // Sets the module's clock within 2026, so the tests step through a day without waiting.
    void at(int month, int day, int hour, int minute) { setClock(QDateTime(QDate(2026, month, day), QTime(hour, minute))); }
};

} // namespace

TEST(BirthdayGreeting, OncePerDayAtOrAfterTheSetTime)
{
    GreetingStudio s;
    s.at(6, 15, 8, 59);
    EXPECT_FALSE(s.dm->BirthdayRun());
    EXPECT_TRUE(s.store().isEmpty());
    s.at(6, 15, 9, 0);
    EXPECT_TRUE(s.dm->BirthdayRun());
    // A row reads folder, numbers, text and state, and folder 2 is the outbox. The template
    // contains the member's name, so each member gets a row with a text of their own.
    EXPECT_EQ(s.store(), (QStringList{QStringLiteral("2|13800000001|张小宝您好！小脚丫儿童摄影祝宝宝生日快乐！|"),
                                      QStringLiteral("2|13800000002|李乐乐您好！小脚丫儿童摄影祝宝宝生日快乐！|")}));
    EXPECT_EQ(s.dm->lastGreetingDate(), QDate(2026, 6, 15));
    s.at(6, 15, 9, 1);
    // One minute later the time condition still holds, so only the recorded day can stop this run.
    EXPECT_FALSE(s.dm->BirthdayRun());
    // Another start of the program the same day does not greet again.
    s.reopen();
    s.at(6, 15, 16, 0);
    EXPECT_FALSE(s.dm->BirthdayRun());
    // Still the two rows from the morning, read after reopening the store.
    EXPECT_EQ(s.store().size(), 2);
    EXPECT_TRUE(s.dm->tmSMSTimes.isActive());
    EXPECT_TRUE(s.dm->tmSender.isActive());
}

TEST(BirthdayGreeting, StartedLateItCatchesUp)
{
    GreetingStudio s;
    s.at(6, 16, 15, 20);
    EXPECT_TRUE(s.dm->BirthdayRun());
    // 15:20 is long past 09:00 but the day is still open, so it is greeted. Only the member born
    // on the 16th is queued; the two of the 15th are not made up for.
    EXPECT_EQ(s.store(), QStringList{QStringLiteral("2|13800000005|孙明天您好！小脚丫儿童摄影祝宝宝生日快乐！|")});
}

TEST(BirthdayGreeting, TemplateWithoutNameGoesOutOnceForEveryone)
{
    GreetingStudio s;
    s.main.exec(QStringLiteral("DELETE FROM U_Company"));
    s.setSetting("SendBirthdayMessage", QStringLiteral("[单位名称]祝宝宝生日快乐！"));
    s.at(6, 15, 9, 30);
    EXPECT_TRUE(s.dm->BirthdayRun());
    // Without the member's name the text is the same for everyone, so both numbers share one row,
    // joined by a comma. U_Company has no row here, so the company placeholder is replaced by
    // nothing.
    EXPECT_EQ(s.store(), QStringList{QStringLiteral("2|13800000001,13800000002|祝宝宝生日快乐！|")});
}

TEST(BirthdayGreeting, MissingAccountLeavesTheDayOpen)
{
    GreetingStudio s;
    // A setting that is more than a plain account number counts as no account. Nothing is queued
    // and no date is recorded, so the same day can still be run.
    s.setSetting("SendBirthdayAccount", QStringLiteral("1; DELETE FROM U_SMS"));
    s.at(6, 15, 9, 30);
    EXPECT_FALSE(s.dm->BirthdayRun());
    EXPECT_TRUE(s.store().isEmpty());
    EXPECT_FALSE(s.dm->lastGreetingDate().isValid());
    s.setSetting("SendBirthdayAccount", QStringLiteral("1"));
    EXPECT_TRUE(s.dm->BirthdayRun()) << "set up later the same day, it still runs";
    EXPECT_EQ(s.store().size(), 2);
}

TEST(BirthdayGreeting, NobodyToGreetStillClosesTheDay)
{
    GreetingStudio s;
    s.at(3, 1, 10, 0);
    // True means that the day was dealt with, not that something was queued. The date is recorded
    // as well, so the members are not searched again that day.
    EXPECT_TRUE(s.dm->BirthdayRun());
    EXPECT_TRUE(s.store().isEmpty());
    EXPECT_EQ(s.dm->lastGreetingDate(), QDate(2026, 3, 1));
}
