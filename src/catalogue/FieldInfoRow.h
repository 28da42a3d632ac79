// One row of the field catalogue (S_FieldInfo joined to its table) as loaded at sign-in.
#pragma once
#include <QString>

namespace tyke {

struct FieldInfoRow {
    qint64 id = 0;
    QString tableName;
    QString fieldName;
    QString defaultName;
    QString setName;          // empty: the field is not shown anywhere
    int fieldType = 0;
    QString mask;
    bool canNull = false;
    bool canRepeat = false;
    bool canCustomize = false;
    int width = 0;
    int list = 0;
    QString fullFieldName;    // "TableName.FieldName"
    QString tableDisplayName; // S_TableInfo.Name of the field's table

    // List below 100 keeps a field out of list columns, queries and customisation.
    bool hasListColumn() const { return list >= 100; }
    // 100 and 1000+ give a hidden column; an empty display name hides it too.
    bool isVisibleColumn() const { return list > 100 && list < 1000 && !setName.isEmpty(); }
    // Offered by the fast query: a real list class, a queryable kind and a display name.
    bool isQueryable() const
    {
        return list > 100 && fieldType > 2 && fieldType != 25 && fieldType != 33 && !setName.isEmpty();
    }
    bool isCustomisable() const { return canCustomize && list > 100; }
    bool isDataListField() const { return fieldType == 10; }
};

} // namespace tyke
