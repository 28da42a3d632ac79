// Reading a source file table by table: its user tables, then one table's field
// names (the first row of a sheet) and its rows as typed values.
#pragma once
#include "importer/SourceKind.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tyke::importer {

struct SourceValue {
    enum Kind { Empty, Number, Text, DateTime, Boolean };
    Kind kind = Empty;
    double number = 0;    // Number; Boolean as 1 or 0
    QString text;         // Text; for a Number the source's own decimal text when it has one
    QDateTime dateTime;   // DateTime (local, no zone)

    static SourceValue ofText(const QString &t) { SourceValue v; v.kind = t.isEmpty() ? Empty : Text; v.text = t; return v; }
    static SourceValue ofNumber(double d, const QString &exact = {}) { SourceValue v; v.kind = Number; v.number = d; v.text = exact; return v; }
    static SourceValue ofDate(const QDateTime &t) { SourceValue v; v.kind = DateTime; v.dateTime = t; return v; }
    static SourceValue ofBool(bool b) { SourceValue v; v.kind = Boolean; v.number = b ? 1 : 0; return v; }
};

using SourceRow = std::vector<SourceValue>;

class SourceReader {
public:
    virtual ~SourceReader() = default;

    // The user tables (sheets, Access tables; a text file is one table).
    virtual QStringList tables() = 0;
    // Positions on the table's first data row; false (errorText()) when it cannot be read.
    virtual bool openTable(const QString &table) = 0;
    // The field names: a sheet's first row, blank names as F1, F2, … by column.
    const QStringList &fields() const { return m_fields; }
    // The next row with a value in at least one field, one value per field.
    // False at the end, and on an error (errorText() then says what).
    virtual bool next(SourceRow &row) = 0;
    // How far through the table, 0 to 1.
    virtual double progress() const = 0;
    // The number of data rows when the file tells it (may count empty rows); -1 when unknown.
    virtual qint64 rowCountHint() const { return -1; }
    // Numbers in date fields count days from 1904-01-01 instead of 1899-12-30.
    virtual bool uses1904Dates() const { return false; }

    QString errorText() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }

protected:
    void setFields(const QStringList &raw);
    bool fail(const QString &text) { m_error = text; return false; }
    void clearError() { m_error.clear(); }

    QStringList m_fields;
    QString m_error;
};

// Field names as the wizard shows them: blank ones become F + column number, and
// repeated ones get a number appended so that every field can be told apart.
QStringList normaliseFieldNames(const QStringList &raw);
// True for a name made up for a blank header (F1, F2, …).
bool isGeneratedFieldName(const QString &name, int column);

// The reader for a file of the kind; errors (a missing or damaged file) in *error.
std::unique_ptr<SourceReader> openSource(SourceKind kind, const QString &path, QString *error);

} // namespace tyke::importer
