// The people chooser of the query-group editor: people still available (as a flat
// list or in the department tree) beside the people chosen, whose ids form the
// group's comma-framed list.
#pragma once
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tyke {

class Database;

class TframeSelectPersonnel : public QWidget {
    Q_OBJECT
public:
    explicit TframeSelectPersonnel(Database &db, QWidget *parent = nullptr);

    // The chosen people as ",4,9," ("," for nobody).
    const QString &chosenList() const { return m_chosen; }
    void setChosenList(const QString &list);
    bool treeView() const;
    void setTreeView(bool tree);

    // Moves the selected available people (select) or the selected chosen ones back (remove).
    void selectExecute();
    void selectAllExecute();
    void removeExecute();
    void removeAllExecute();

    QComboBox *cmbView = nullptr;
    QTreeWidget *tvAvailable = nullptr;
    QTreeWidget *lvChosen = nullptr;
    QLabel *lblChosen = nullptr;
    QPushButton *btnSelect = nullptr, *btnSelectAll = nullptr, *btnRemove = nullptr, *btnRemoveAll = nullptr;

    // Person ids carry this offset in the mixed tree, so that they never meet department ids.
    static constexpr qint64 kPersonOffset = 10000000;

signals:
    void chosenChanged();

private:
    void reload();
    void loadAvailable();
    void loadChosen();
    void loadTreeLevel(QTreeWidgetItem *parent, qint64 departmentId);
    void addRows(QTreeWidget *view, QTreeWidgetItem *parent, const QString &sql, bool expandable);
    void move(const QList<qint64> &personIds, bool toChosen);
    static QList<qint64> peopleIn(const QList<QTreeWidgetItem *> &items);
    QList<qint64> allAvailablePeople();
    void updateButtons();

    Database &m_db;
    QString m_chosen = QStringLiteral(",");
};

} // namespace tyke
