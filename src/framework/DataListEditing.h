// How editors fill and refresh their data-list drop-downs.
#pragma once
#include "framework/DataListStore.h"

#include <QString>

class QComboBox;
class QWidget;

namespace tyke {

class FrameworkContext;

// Runs the data-list dialog for one list (an empty key: every list); true when
// at least one entry was saved or deleted.
bool EditDataList(FrameworkContext &context, QWidget *parent, const QString &key, const QString &caption);
// Fills an empty drop-down with the list's entries (read once per editor).
void FillDataList(FrameworkContext &context, QComboBox *editor, const QString &key, DataListKind kind);
// The ellipsis button of a data-list editor: the dialog, then the entries afresh when it changed something.
void RefreshDataList(FrameworkContext &context, QComboBox *editor, const QString &caption, DataListKind kind,
                     const QString &key);

} // namespace tyke
