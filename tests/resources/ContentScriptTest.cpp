// The reader of the starting-content files: blocks, fixed and copied values, numbering, errors.
#include "resources/ContentScript.h"

#include <gtest/gtest.h>

using tyke::ContentScript;

TEST(ContentScript, RowsTakeBlockValuesCopiesAndNumbering)
{
    ContentScript s;
    QString error;
    // The first block has no ID column, so its rows are numbered. In "x|''|" the two quotes give
    // an empty text for B and the empty last field gives NULL for C. =D and =E add columns to the
    // rows that follow them, until the bare =D ends the first.
    ASSERT_TRUE(s.parse(QStringLiteral("# comment\n"
                                       "@T A|B|C\n"
                                       "=D 7\n"
                                       "=E @A\n"
                                       "x|''|\n"
                                       "y||z\n"
                                       "=D\n"
                                       "w\n"
                                       "@T ID|A\n"
                                       "10|v\n"
                                       "@T A\r\n"
                                       "u\r\n"),
                        QStringLiteral("t.txt"), &error))
        << error.toStdString();
    ASSERT_EQ(s.blocks().size(), 3u);
    const auto &rows = s.blocks()[0].rows;
    ASSERT_EQ(rows.size(), 3u);
    // The generated ID comes first, then the columns of the block, then the added values in the
    // order they were set. The indexes below rest on this.
    EXPECT_EQ(rows[0].columns, (QStringList{QStringLiteral("ID"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                            QStringLiteral("D"), QStringLiteral("E")}));
    EXPECT_EQ(rows[0].values[0], QStringLiteral("1"));
    EXPECT_TRUE(rows[0].values[2].isEmpty() && !rows[0].values[2].isNull()) << "'' is an empty text";
    EXPECT_TRUE(rows[0].values[3].isNull()) << "an empty field is NULL";
    EXPECT_EQ(rows[0].values[4], QStringLiteral("7"));
    EXPECT_EQ(rows[0].values[5], QStringLiteral("x")) << "copied from A";
    EXPECT_EQ(rows[1].values[3], QStringLiteral("z"));
    EXPECT_EQ(rows[1].values[5], QStringLiteral("y"));
    EXPECT_FALSE(rows[2].columns.contains(QStringLiteral("D"))) << "=D without a value stops it";
    // Numbering runs on through changes of the added values; the = lines themselves use up no
    // number.
    EXPECT_EQ(rows[2].values[0], QStringLiteral("3"));
    EXPECT_EQ(s.blocks()[1].rows[0].values[0], QStringLiteral("10"));
    // Numbers belong to the table, not the block: the second block gave 10 explicitly, so this
    // third block for the same table continues with 11.
    EXPECT_EQ(s.blocks()[2].rows[0].values[0], QStringLiteral("11")) << "numbering goes on from the highest ID";
    EXPECT_EQ(s.blocks()[2].rows[0].values[1], QStringLiteral("u")) << "CR LF line ends";
    EXPECT_EQ(s.lastId(QStringLiteral("T")), 11);
}

TEST(ContentScript, EscapedBarsAndBackslashesStayInTheValue)
{
    ContentScript s;
    QString error;
    // C++ escaping comes on top of that of the script. The parser sees \| and \\, which become a
    // plain bar and a single backslash; the one unescaped bar separates A from B.
    ASSERT_TRUE(s.parse(QStringLiteral("@T A|B\n0,X,2\\|2,N,4|a\\\\b\n"), QStringLiteral("t"), &error)) << error.toStdString();
    const auto &row = s.blocks()[0].rows[0];
    EXPECT_EQ(row.values[1], QStringLiteral("0,X,2|2,N,4"));
    EXPECT_EQ(row.values[2], QStringLiteral("a\\b"));
}

TEST(ContentScript, MalformedFilesAreRefusedWithTheLine)
{
    const struct { const char *name; const char *text; const char *line; } cases[] = {
        {"row before block", "x|y\n", "f:1:"},
        {"too many fields", "@T A|B\nx|y|z\n", "f:2:"},
        {"copy from unknown column", "@T A\n=B @C\n", "f:2:"},
        {"ID not a number", "@T ID|A\nx|y\n", "f:2:"},
        {"block without columns", "@T\n", "f:1:"},
    };
    for (const auto &c : cases) {
        ContentScript s;
        QString error;
        EXPECT_FALSE(s.parse(QString::fromLatin1(c.text), QStringLiteral("f"), &error)) << c.name;
        EXPECT_TRUE(error.startsWith(QLatin1String(c.line))) << c.name << ": " << error.toStdString();
    }
}

TEST(ContentScript, EveryShippedFileIsPresentAndReadable)
{
    // A list kept by hand: a new content file is not checked until its name is added here.
    for (const char *name : {"tables.txt", "fields.txt", "relations.txt", "rights.txt", "options.txt", "datalists.txt",
                             "regions.txt", "treeview.txt", "analyses.txt", "codes.txt", "starter.txt", "sms-options.txt"}) {
        const QString text = ContentScript::resourceText(QString::fromLatin1(name));
        ASSERT_FALSE(text.isEmpty()) << name;
        // A fresh reader per file keeps blocks and numbering from carrying over, so each file has
        // to be readable by itself.
        ContentScript s;
        QString error;
        EXPECT_TRUE(s.parse(text, QString::fromLatin1(name), &error)) << error.toStdString();
        EXPECT_FALSE(s.blocks().empty()) << name;
    }
}
