// Which record editor a list opens for a table; subsystems register theirs.
#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace tyke {

class FrameworkContext;
class TfrmEdit;

class EditorRegistry {
public:
    using Factory = std::function<TfrmEdit *(FrameworkContext &context, QWidget *parent)>;
    static void add(const QString &table, Factory factory);
    static void remove(const QString &table);
    // Null when the table has no editor (its lists offer no add or edit).
    static Factory find(const QString &table);
};

} // namespace tyke
