// The query-group editor: its name and the people whose records its members see.
#pragma once
#include "admin/RightGroupStore.h"
#include "framework/TfrmModal.h"

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace tyke {

class TframeSelectPersonnel;

class TfrmQueryRightEdit : public TfrmModalSet {
    Q_OBJECT
public:
    TfrmQueryRightEdit(Database &db, qint64 id, QWidget *parent = nullptr);

    bool load();
    const QueryGroupData &group() const { return m_group; }

    QTabWidget *pages = nullptr;
    QLineEdit *edtName = nullptr;
    QPlainTextEdit *memRemark = nullptr;
    TframeSelectPersonnel *chooser = nullptr;

protected:
    bool ValidateAndSave() override;

private:
    Database &m_db;
    QueryGroupData m_group;
};

} // namespace tyke
