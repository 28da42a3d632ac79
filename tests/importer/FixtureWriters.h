// Small writers of real .xls (BIFF8 in a compound file) and Access (Jet 4 / ACE)
// files, so that the tests make every fixture they read. They write only what a
// reader needs: one or more sheets or tables, text, numbers, dates, money.
#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace tyke::test {

// A cell: QString text, double number, QDateTime date (written with a date format), or null.
using FixtureRow = std::vector<QVariant>;

struct FixtureSheet {
    QString name;
    std::vector<FixtureRow> rows;   // the first row is the header
};

// An Excel 97-2003 workbook; dates1904 selects the 1904 date system.
bool writeXls(const QString &path, const std::vector<FixtureSheet> &sheets, bool dates1904 = false);

enum class MdbColumnType { LongInt = 0x04, Money = 0x05, Double = 0x07, DateTime = 0x08, Text = 0x0a };

struct MdbColumn {
    QString name;
    MdbColumnType type;
};

struct MdbTable {
    QString name;
    std::vector<MdbColumn> columns;
    std::vector<FixtureRow> rows;   // values: qint64/int, double, QString (money as decimal text), QDateTime, null
};

// An Access database; ace selects the Access 2007 (.accdb) header.
bool writeMdb(const QString &path, const std::vector<MdbTable> &tables, bool ace = false);

} // namespace tyke::test
