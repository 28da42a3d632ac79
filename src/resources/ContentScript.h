// Starting rows kept as readable text files: blocks of '|'-separated rows per table.
#pragma once
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace tyke {

class Connection;

// Format of a content file:
//   # comment
//   @Table ColA|ColB|ColC      a block of rows for Table with these columns
//   =ColD value                every following row of the block also sets ColD
//   =ColE @ColA                ... or copies another column of the same row
//   =ColD                      (no value) stops setting ColD
//   1|text|                    a row; an empty field takes the block value or NULL,
//                               '' is an empty text, \| a bar inside a value
// Blocks without an ID column are numbered on, per table, from the last ID written.
class ContentScript {
public:
    struct Row {
        QStringList columns;
        QStringList values; // a null QString is SQL NULL
    };
    struct Block {
        QString table;
        std::vector<Row> rows;
    };

    // Parses one file's text; false with a message naming the line on a malformed file.
    bool parse(const QString &text, const QString &sourceName, QString *error);
    const std::vector<Block> &blocks() const { return m_blocks; }
    // Highest ID given so far to each table (numbering continues across files).
    int lastId(const QString &table) const;

    // Writes every parsed row through the connection (native SQL, values as literals).
    bool apply(Connection &c, QString *error) const;

    // Reads ":/tykeshot/data/<name>" into text; empty text when missing.
    static QString resourceText(const QString &name);

private:
    std::vector<Block> m_blocks;
    std::map<QString, int> m_lastId;
};

} // namespace tyke
