// The one-line query bar on top of every list page: field, operator (or value),
// value editor and the query button with its menu of the three commands.
#pragma once
#include "framework/FastQueryCondition.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace tyke {

class TCatalogue;

class TframeFastQuery : public QWidget {
    Q_OBJECT
public:
    explicit TframeFastQuery(QWidget *parent = nullptr);

    // Value lists are read from this database; messages go to the handler (an
    // information box captioned with the application title when none is set).
    void setDatabase(Database *db) { m_logic.setDatabase(db); }
    void setMessageHandler(MessageHandler h);

    void LoadFields(const TCatalogue &catalogue, const QString &table);
    void SetFields(const QString &displayNames, const QString &fieldNames, const QString &types);
    QString BuildCondition();
    // Empties the value and the condition without asking for a query (a page re-binding the bar).
    void resetCondition();
    bool PresetQuery(const QString &fieldName, int operatorIndex, const QString &value);
    const QString &condition() const { return m_logic.condition(); }
    const FastQueryCondition &logic() const { return m_logic; }

    QComboBox *cmbField;
    QComboBox *cmbOperator;
    QLineEdit *edtValue;
    QToolButton *btnQuery;
    QAction *actQuery;
    QAction *actFilter;
    QAction *actClear;

signals:
    // After "查询", "筛选(&F)" or "清除条件(&L)": the page reloads its list.
    void queryRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fieldsChanged();
    void showOperators();
    void showValueEditor();
    void run(void (FastQueryCondition::*command)());

    FastQueryCondition m_logic;
    bool m_updating = false;
};

} // namespace tyke
