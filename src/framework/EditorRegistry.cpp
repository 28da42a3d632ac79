/*
 * Keeps one process-wide map from lower-cased table name to editor factory, so lookups ignore
 * case; adding a table again replaces its factory.
 */
#include "framework/EditorRegistry.h"

#include <QHash>

namespace tyke {

namespace {
QHash<QString, EditorRegistry::Factory> &factories()
{
    // Created on first use, so registration works even during static initialisation.
    static QHash<QString, EditorRegistry::Factory> map;
    return map;
}
}

void EditorRegistry::add(const QString &table, Factory factory)
{
    factories().insert(table.toLower(), std::move(factory));
}

void EditorRegistry::remove(const QString &table)
{
    factories().remove(table.toLower());
}

EditorRegistry::Factory EditorRegistry::find(const QString &table)
{
    return factories().value(table.toLower());
}

} // namespace tyke
