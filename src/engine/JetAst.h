// The parsed form of a Jet statement, independent of any target engine.
#pragma once
#include <QString>
#include <memory>
#include <vector>

namespace tyke::jet {

struct Query;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
    enum Kind {
        Number,    // text: the literal as written
        String,    // text: the value
        DateLit,   // text: canonical date text
        Null,
        Bool,      // number: -1 / 0
        Column,    // qualifier (may be empty), text: name
        Star,      // COUNT(*) argument or t.* (qualifier)
        Unary,     // op: "-", "+", "NOT"; args[0]
        Binary,    // op: + - * / \ MOD ^ & = <> < > <= >= AND OR XOR; args[0], args[1]
        Call,      // text: function name as written; args; distinct for aggregates
        In,        // args[0] IN (args[1..]) or (sub); negated
        Between,   // args[0] BETWEEN args[1] AND args[2]; negated
        Like,      // args[0] LIKE args[1]; negated
        IsNull,    // args[0] IS [NOT] NULL; negated
        Exists,    // sub
        Subquery,  // sub (scalar)
    };
    Kind kind = Null;
    QString op;
    QString text;
    QString qualifier;
    long long number = 0;
    int token = -1;   // literals: index of their token, where the value is read from
    bool negated = false;
    bool distinct = false;
    std::vector<ExprPtr> args;
    std::unique_ptr<Query> sub;
};

struct SelectItem {
    ExprPtr expr;   // Star for * and t.*
    QString alias;
};

struct TableRef {
    enum Kind { Table, Derived, Join };
    Kind kind = Table;
    QString name;    // Table: table name
    QString alias;   // Table/Derived
    std::unique_ptr<Query> sub;                 // Derived
    QString joinType;                           // Join: "INNER", "LEFT", "RIGHT"
    std::unique_ptr<TableRef> left, right;      // Join
    ExprPtr on;                                 // Join
    bool parenthesised = false;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

struct SelectCore {
    bool distinct = false;
    bool distinctRow = false;
    long long top = -1;
    std::vector<SelectItem> items;
    std::vector<std::unique_ptr<TableRef>> from;   // comma-separated sources
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

// A SELECT, or a UNION of members; ORDER BY applies to the whole.
struct Query {
    std::unique_ptr<SelectCore> core;            // a single SELECT
    std::vector<std::unique_ptr<Query>> members; // a compound
    std::vector<bool> unionAll;                  // between members (size members-1)
    std::vector<OrderItem> orderBy;
    bool parenthesised = false;
};

struct ColumnDef {
    QString name;
    QString type;      // Jet type name, upper case
    int size = -1;     // TEXT(50)
    bool notNull = false;
    bool primaryKey = false;
    bool unique = false;
    ExprPtr defaultValue;
};

struct Statement {
    enum Kind { Select, Insert, Update, Delete, CreateTable, AlterAddColumn, AlterDropColumn, DropTable, CreateIndex, DropIndex };
    Kind kind = Select;
    std::unique_ptr<Query> query;            // Select; Insert … SELECT
    QString table;                           // Insert/Update/Delete/DDL target
    QString alias;                           // Update/Delete target alias
    std::vector<QString> columns;            // Insert column list; CreateIndex columns; AlterDropColumn name
    std::vector<bool> descending;            // CreateIndex
    std::vector<ExprPtr> values;             // Insert … VALUES
    std::vector<std::pair<QString, ExprPtr>> assignments;  // Update SET (column, value); qualifier dropped
    std::unique_ptr<TableRef> joined;        // Update with an INNER JOIN: the other source
    ExprPtr joinOn;
    ExprPtr where;                           // Update/Delete
    std::vector<ColumnDef> columnDefs;       // CreateTable / AlterAddColumn
    std::vector<QString> primaryKey;         // CreateTable: CONSTRAINT … PRIMARY KEY (cols)
    QString indexName;
    bool unique = false;
};

} // namespace tyke::jet
