// The saved-query picker: a drop-down of the named conditions saved for a module.
#pragma once
#include "framework/SavedQueryList.h"

#include <QWidget>

class QComboBox;

namespace tyke {

class TRightControl;

class TframeMyQuery : public QWidget {
    Q_OBJECT
public:
    explicit TframeMyQuery(QWidget *parent = nullptr);

    void setDatabase(Database *db) { m_logic.setDatabase(db); }
    // The data scope of the signed-in person limits the saved queries offered.
    void setRights(const TRightControl *rights);

    void SetSavedQueryModule(const QString &module);
    // The condition of the chosen entry; empty while "<未选用>" is shown.
    const QString &SavedCondition() const { return m_logic.SavedCondition(); }
    const SavedQueryList &logic() const { return m_logic; }

    QComboBox *cmbMyQuery;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cmbMyQueryPropertiesInitPopup();
    void showEntries();

    SavedQueryList m_logic;
    bool m_updating = false;
};

} // namespace tyke
