// The stored analyses of one page (rows of S_Analysis): reading a node's children,
// renaming, saving the chart kind, saving a copy and deleting.
#pragma once
#include "analysis/AnalysisDefinition.h"

#include <QList>

namespace tyke {

class Database;

class AnalysisStore {
public:
    AnalysisStore(Database &db, QString module) : m_db(db), m_module(std::move(module)) {}
    const QString &module() const { return m_module; }

    // The rows below a node, in display order; ok is false after a read failure
    // (the read message has been shown).
    QList<AnalysisDefinition> children(qint64 parentId, bool *ok = nullptr) const;
    bool rename(qint64 id, const QString &name);
    bool saveChartType(qint64 id, int chartType);
    // Stores a copy below its analysis with the next free id, taken in the same
    // transaction; the id is written back into copy. Nothing is stored when it fails.
    bool saveCopy(AnalysisDefinition &copy);
    // Deletes the analysis and everything saved below it, in one transaction.
    bool remove(qint64 id);

private:
    Database &m_db;
    QString m_module;
};

} // namespace tyke
