// A list page with detail tabs: the chosen detail table follows the master selection.
#pragma once
#include "framework/TfrmPageGrid.h"

class QSplitter;
class QTabBar;

namespace tyke {

class TfrmPageGridTab : public TfrmPageGrid {
    Q_OBJECT
public:
    TfrmPageGridTab(FrameworkContext &context, const QString &key, QWidget *parent = nullptr);

    QTabBar *tbDetail = nullptr;
    TframeGrid *detail() const { return m_detail; }
    const QString &detailKey() const { return m_detailKey; }
    bool hasDetailTabs() const { return !m_detailTables.isEmpty(); }
    QAction *actNewDetail = nullptr;
    QAction *actEditDetail = nullptr;
    QAction *actDelDetail = nullptr;

    void Refresh(bool rebuild) override;
    // The detail frame's condition for the master selection.
    QString detailCondition() const;
    void refreshDetail(bool rebuild);

protected:
    QSplitter *m_splitter = nullptr;
    TframeGrid *m_detail = nullptr;
    QStringList m_detailTables;
    QString m_detailKey;
    bool m_masterEditing = false;
};

} // namespace tyke
