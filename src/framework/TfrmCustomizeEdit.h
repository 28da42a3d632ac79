// "自定义表": the display names of the customisable fields, table by table,
// changed, reset to the shipped names and saved in one batch.
#pragma once
#include "framework/TfrmModal.h"

#include <QList>

class QListWidget;
class QTableWidget;
class QToolBar;

namespace tyke {

class FrameworkContext;

struct DisplayNameRow {
    qint64 id = 0;
    QString defaultName;
    QString loadedName;
    QString name;
};

class TfrmCustomizeEdit : public TfrmModal {
    Q_OBJECT
public:
    explicit TfrmCustomizeEdit(FrameworkContext &context, QWidget *parent = nullptr);

    // One UPDATE per row whose name differs from the name as loaded, " GO "-separated.
    static QString saveBatch(const QList<DisplayNameRow> &rows);

    bool changed() const { return m_changed; }
    QListWidget *lstTables = nullptr;
    QTableWidget *grdFields = nullptr;
    QAction *actSave = nullptr;
    QAction *actDefault = nullptr;
    QAction *actUndo = nullptr;

    void selectTable(int row);
    QList<DisplayNameRow> rows() const;
    bool save();
    void restoreDefaults();
    void undoChanges();

protected:
    bool ValidateAndSave() override { return true; }

private:
    FrameworkContext &m_ctx;
    QStringList m_tables;
    bool m_changed = false;
};

} // namespace tyke
