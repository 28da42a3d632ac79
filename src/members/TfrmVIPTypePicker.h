// The drop-down tree of VIP types in which the member editor picks a card type.
#pragma once
#include "members/VIPTypeRules.h"

#include <QDialog>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace tyke {

class Database;

class TfrmVIPTypePicker : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVIPTypePicker(Database &db, QWidget *parent = nullptr);
    QTreeWidget *tree() const { return m_tree; }
    // The chosen type after "选择".
    std::optional<VIPTypeValues> chosen() const;
    // One type's values as the level statement reads them; nothing when unknown.
    static std::optional<VIPTypeValues> readType(Database &db, qint64 id);

private:
    void fill(QTreeWidgetItem *parent, qint64 parentId);
    void expand(QTreeWidgetItem *item);
    Database &m_db;
    QTreeWidget *m_tree = nullptr;
};

} // namespace tyke
