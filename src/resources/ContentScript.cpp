/*
 * Reads starting rows from a small text format and writes them to the database as INSERT
 * statements. parse collects blocks of rows in memory and can be called for several files in turn:
 * blocks and the highest ID per table carry over from one call to the next. apply then writes
 * everything collected, in the order it was read. A null string stands for SQL NULL from parsing
 * to writing, and an empty one for empty text, so the two must not be mixed up.
 */
#include "resources/ContentScript.h"

#include "engine/Connection.h"
#include "engine/SqlText.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace tyke {

namespace {

// An empty copyFrom means that value counts.
struct FixedValue {
    QString column;
    QString value;     // literal value, or
    QString copyFrom;  // name of another column of the row
};

// Splits a row at '|'; "\|" is a literal bar and "\\" a literal backslash.
QStringList splitFields(const QString &line)
{
    // Starts with one empty field, so last() is valid at once and a row has one field more than it
    // has bars: "1|text|" gives "1", "text" and an empty third.
    QStringList out{QString()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        // A backslash before another character, or at the end of the line, stays as it is.
        if (ch == QLatin1Char('\\') && i + 1 < line.size()
            && (line[i + 1] == QLatin1Char('|') || line[i + 1] == QLatin1Char('\\'))) {
            out.last() += line[++i];
        } else if (ch == QLatin1Char('|')) {
            out << QString();
        } else {
            out.last() += ch;
        }
    }
    return out;
}

// Tests for null and not for empty, so that '' in a file is written as text.
QString literal(const QString &v)
{
    return v.isNull() ? QStringLiteral("NULL") : sql::quote(v);
}

} // namespace

// Searches with find, because operator[] would add an entry and is not available in a const
// method. A table without rows gives 0.
int ContentScript::lastId(const QString &table) const
{
    auto it = m_lastId.find(table);
    return it == m_lastId.end() ? 0 : it->second;
}

// Works line by line; the block, its columns and its fixed values hold until the next '@' line. On
// failure the rows read before the bad line remain in the object.
bool ContentScript::parse(const QString &text, const QString &sourceName, QString *error)
{
    const auto fail = [&](int line, const QString &why) {
        if (error)
            *error = QStringLiteral("%1:%2: %3").arg(sourceName).arg(line).arg(why);
        return false;
    };

    Block *block = nullptr;
    QStringList columns;
    std::vector<FixedValue> fixed;
    int idColumn = -1;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The marks #, @ and = count only as the very first character of a line.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('@'))) {
            const int space = line.indexOf(QLatin1Char(' '));
            if (space < 0)
                return fail(n + 1, QStringLiteral("a block names its table and columns"));
            // For "@Tab A|B" the space is at 4, so the three characters after '@' are the table.
            m_blocks.push_back({line.mid(1, space - 1).trimmed(), {}});
            // Taken again after each push_back, since growing the vector can move the blocks and
            // leave an older pointer dangling.
            block = &m_blocks.back();
            columns = line.mid(space + 1).trimmed().split(QLatin1Char('|'));
            for (QString &c : columns)
                c = c.trimmed();
            idColumn = int(columns.indexOf(QStringLiteral("ID")));
            // Fixed values belong to one block and do not carry over into the next.
            fixed.clear();
            continue;
        }
        if (!block)
            return fail(n + 1, QStringLiteral("row before any block"));
        if (line.startsWith(QLatin1Char('='))) {
            const QString body = line.mid(1);
            const int space = body.indexOf(QLatin1Char(' '));
            const QString column = (space < 0 ? body : body.left(space)).trimmed();
            const QString value = space < 0 ? QString() : body.mid(space + 1).trimmed();
            // A second line for the same column replaces the first, and a line without a value
            // ends here with the column removed.
            std::erase_if(fixed, [&](const FixedValue &f) { return f.column == column; });
            if (space >= 0) {
                if (value.startsWith(QLatin1Char('@'))) {
                    const QString from = value.mid(1);
                    // Only the block's listed columns can be copied, not ones set by another '='
                    // line.
                    if (!columns.contains(from))
                        return fail(n + 1, QStringLiteral("copies from an unknown column ") + from);
                    fixed.push_back({column, QString(), from});
                } else {
                    fixed.push_back({column, value, QString()});
                }
            }
            continue;
        }

        const QStringList fields = splitFields(line);
        // Fewer fields are allowed; the missing ones are treated as empty.
        if (fields.size() > columns.size())
            return fail(n + 1, QStringLiteral("more fields than columns"));
        Row row;
        int id = 0;
        for (int i = 0; i < columns.size(); ++i) {
            QString v = i < fields.size() ? fields[i] : QString();
            if (v.isEmpty()) {
                // An empty field takes the block's value for that column, if any.
                auto f = std::find_if(fixed.begin(), fixed.end(),
                                      [&](const FixedValue &x) { return x.column == columns[i] && x.copyFrom.isEmpty(); });
                v = f != fixed.end() ? f->value : QString();
            } else if (v == QLatin1String("''")) {
                v = QLatin1String(""); // an explicitly empty text, not NULL
            }
            // Checked after the block value was filled in, so an ID left empty without such a
            // value is refused.
            if (i == idColumn) {
                bool ok = false;
                id = v.toInt(&ok);
                if (!ok)
                    return fail(n + 1, QStringLiteral("ID is not a number"));
            }
            row.columns << columns[i];
            row.values << v;
        }
        // Adds the columns the block does not list. Copies come last because the listed columns
        // then have their final values; a copy set for a listed column has no effect.
        for (const FixedValue &f : fixed) {
            if (row.columns.contains(f.column))
                continue;
            row.columns << f.column;
            row.values << (f.copyFrom.isEmpty() ? f.value : row.values[row.columns.indexOf(f.copyFrom)]);
        }
        // A table seen for the first time starts at 0, so its first numbered row gets ID 1.
        int &last = m_lastId[block->table];
        if (idColumn < 0) {
            id = last + 1;
            row.columns.prepend(QStringLiteral("ID"));
            row.values.prepend(QString::number(id));
        }
        // A smaller explicit ID does not set the count back: after 12, a row with ID 5 leaves the
        // next number at 13.
        last = std::max(last, id);
        block->rows.push_back(std::move(row));
    }
    return true;
}

// Stops at the first failing row and puts its statement into the error. No transaction is opened
// here, so undoing the rows written before it is up to the caller.
bool ContentScript::apply(Connection &c, QString *error) const
{
    for (const Block &b : m_blocks) {
        for (const Row &r : b.rows) {
            QStringList cols, vals;
            for (int i = 0; i < r.columns.size(); ++i) {
                // Brackets allow column names that are reserved words.
                cols << QLatin1Char('[') + r.columns[i] + QLatin1Char(']');
                vals << literal(r.values[i]);
            }
            const QString stmt = QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                                     .arg(b.table, cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", ")));
            if (!c.executeNative(stmt)) {
                if (error)
                    *error = c.lastError().message + QStringLiteral(" [") + stmt + QLatin1Char(']');
                return false;
            }
        }
    }
    return true;
}

// The text is decoded as UTF-8. A missing resource looks like an empty file to the caller, and
// parse accepts that as a text without rows.
QString ContentScript::resourceText(const QString &name)
{
    QFile f(QStringLiteral(":/tykeshot/data/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace tyke
