// The record select dialog: a filterable list of one table from which an editor
// picks a record (a member, mostly); the caller reads the chosen row's columns.
#pragma once
#include "framework/GridQuery.h"
#include "framework/TfrmModal.h"

#include <QVariant>
#include <memory>

class QLabel;
class QTableView;

namespace tyke {

struct FrameworkContext;
class GridListModel;
class TframeFastQuery;

class TfrmModalSelect : public TfrmModal {
    Q_OBJECT
public:
    explicit TfrmModalSelect(FrameworkContext &context, QWidget *parent = nullptr);
    ~TfrmModalSelect() override;

    // Settings, before the dialog is shown.
    void setTableName(const QString &table);
    void setColumns(const QString &columns) { m_columns = columns; }
    // Appended to the statement's conditions, e.g. "AND (ID <> 7) ".
    void setExtraCondition(const QString &condition) { m_extra = condition; }
    void setMultiSelect(bool multi);

    // The statement of the list for the filter as it stands.
    QString listStatement() const;
    // Runs the list again (on show and after every query command); the rows are
    // read off the window's thread and shown when they arrive.
    void RunQuery();
    // The same statement in the pieces the list pages by (the ID is always read).
    GridQuery listQuery() const;

    bool hasSelection() const;
    // A column of the chosen (first selected) row; null when none is chosen.
    QVariant value(const QString &field) const;
    qint64 selectedId() const;

    TframeFastQuery *fastQuery() const { return m_query; }
    QTableView *grid() const { return m_view; }
    GridListModel *model() const { return m_model.get(); }

protected:
    bool ValidateAndSave() override;
    void showEvent(QShowEvent *event) override;

private:
    int chosenRow() const;
    void onFirstScreen();
    static bool hasIdColumn(const QString &columns);

    FrameworkContext &m_ctx;
    QString m_table;
    QString m_columns = QStringLiteral("*");
    QString m_extra;
    TframeFastQuery *m_query = nullptr;
    QLabel *m_queryLabel = nullptr;
    QTableView *m_view = nullptr;
    std::unique_ptr<GridListModel> m_model;
};

} // namespace tyke
