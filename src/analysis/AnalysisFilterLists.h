// The choices of an analysis's filter rows: the catalogued date fields its
// DateQuery names, and the tables its FastQuery offers to the query bar.
#pragma once
#include <QList>
#include <QString>

namespace tyke {

class TCatalogue;

struct FilterChoice {
    QString caption;  // shown
    QString value;    // the full field name ("U_Sale.CreateDate") or the table
};

class AnalysisFilterLists {
public:
    // Entries with a point name one field, others every date field of a table;
    // with several entries the captions name the table too. Only catalogued date
    // fields with a display name are offered.
    static QList<FilterChoice> dateFields(const TCatalogue &catalogue, const QString &dateQuery);
    // The catalogued tables among the entries, under their display names.
    static QList<FilterChoice> fastQueryTables(const TCatalogue &catalogue, const QString &fastQuery);
};

} // namespace tyke
