// The fast query bar without its widgets: field, operator and value choices, the
// value lists behind them, and the Jet SQL condition built from the three.
#pragma once
#include "engine/Database.h"
#include "catalogue/FieldInfoRow.h"

#include <QList>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tyke {

// One field offered by the bar.
struct QueryField {
    QString caption;    // shown in the field box
    QString fieldName;  // physical column
    int fieldType = 0;  // catalogue FieldType code
};

// How the value of the chosen field is asked for and written into the condition.
enum class QueryValueKind {
    Text = 0,
    Decimal = 1,
    Date = 2,
    YesNo = 3,
    Anniversary = 4,
    ValueList = 5,
    PersonOrCurrency = 6,
    Department = 7,
    SeveralPersons = 8,
    Mobile = 9,
    Telephone = 10,
    WholeNumber = 11,
};

class FastQueryCondition {
public:
    explicit FastQueryCondition(Database *db = nullptr, MessageHandler onMessage = {});

    void setDatabase(Database *db) { m_db = db; }
    void setMessageHandler(MessageHandler h) { m_onMessage = std::move(h); }

    // Offers the queryable fields among the table's catalogue rows, in their order
    // (TCatalogue::QueryableFields); fields are then qualified with the table name.
    // Selects the first field.
    void LoadFields(const QString &table, const QList<FieldInfoRow> &catalogueRows);
    // Offers the fields given as comma-separated parallel texts; fields are not qualified.
    void SetFields(const QString &displayNames, const QString &fieldNames, const QString &types);

    const QString &tableName() const { return m_table; }
    const QVector<QueryField> &fields() const { return m_fields; }
    int fieldIndex() const { return m_fieldIndex; }
    // Sets the value kind, the operator choices (first one selected) and clears the value.
    void chooseField(int index);
    static QueryValueKind kindOf(int fieldType);
    QueryValueKind valueKind() const { return m_kind; }

    const QStringList &operators() const { return m_operators; }
    const QStringList &valueIds() const { return m_ids; }
    int operatorIndex() const { return m_operatorIndex; }
    // Sets whether the value is typed and its mask; a value that cannot be typed is cleared.
    void chooseOperator(int index);
    bool valueEditable() const;
    // The regular expression the value editor accepts for the current choices.
    QString valueMask() const;

    const QString &value() const { return m_value; }
    void setValue(const QString &v) { m_value = v; }

    // The fragment for the current choices ("AND (...) "), or empty. A value that does
    // not fit its kind is refused with a message and gives the empty text.
    QString BuildCondition();
    // True when the last BuildCondition refused the value (the editor takes the focus).
    bool lastRefused() const { return m_refused; }

    // The three commands of the bar.
    void actQuery();   // condition = BuildCondition
    void actFilter();  // condition += BuildCondition (search within the result)
    void actClear();   // value and condition cleared
    // Opens a page already filtered. False when the field is not offered.
    bool PresetQuery(const QString &fieldName, int operatorIndex, const QString &value);

    const QString &condition() const { return m_condition; }
    void setCondition(const QString &c) { m_condition = c; }

private:
    struct ValueList {
        QStringList names;
        QStringList ids;
    };
    QString qualified(const QString &field) const;
    bool loadValueList(const QString &sql, const QString &shownColumn, const QString &idColumn,
                       const QString &namePrefix, bool withAll, ValueList &out);
    void fillOperators(int fieldType);
    QString refuse(const QString &messageKey);
    QString buildText(const QString &f, const QString &v);
    QString buildNumber(const QString &f, QString v);
    QString buildDate(const QString &f, const QString &v);
    QString buildAnniversary(const QString &f, const QString &v);
    QString buildValueList(const QString &f);

    Database *m_db;
    MessageHandler m_onMessage;
    QString m_table;
    QVector<QueryField> m_fields;
    int m_fieldIndex = -1;
    QueryValueKind m_kind = QueryValueKind::Text;
    QStringList m_operators;
    QStringList m_ids;
    int m_operatorIndex = -1;
    QString m_value;
    QString m_condition;
    bool m_refused = false;
    QHash<QString, ValueList> m_lists; // by statement: each list is read once per bar
};

} // namespace tyke
