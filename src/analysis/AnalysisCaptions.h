// Column names of the built-in analyses: the catalogue's display name of a field,
// or its missing-caption marker, so that a field without a caption yields a
// column the grid does not show.
#pragma once
#include <QString>

namespace tyke {

class TCatalogue;

class AnalysisCaptions {
public:
    explicit AnalysisCaptions(const TCatalogue *catalogue) : m_catalogue(catalogue) {}

    // The result column name: the display name, or "_NULL_" + table + field.
    QString name(const QString &table, const QString &field) const;
    // The same as a bracketed alias, so that names with blanks or symbols still run.
    QString alias(const QString &table, const QString &field) const { return bracket(name(table, field)); }
    bool hasName(const QString &table, const QString &field) const;
    static QString bracket(const QString &name);

private:
    const TCatalogue *m_catalogue;
};

} // namespace tyke
