// A list page: the query bar, the master list and its record actions.
#pragma once
#include "framework/TfrmPage.h"

#include <QStringList>
#include <functional>

class QAction;
class QVBoxLayout;

namespace tyke {

class TframeGrid;
class TframeFastQuery;

class TfrmPageGrid : public TfrmPage {
    Q_OBJECT
public:
    TfrmPageGrid(FrameworkContext &context, const QString &key, QWidget *parent = nullptr);

    const QString &key() const { return m_key; }
    QString table() const;
    TframeGrid *master() const { return m_master; }
    QAction *actNewMaster = nullptr;
    QAction *actEditMaster = nullptr;
    QAction *actDelMaster = nullptr;

    // The query bar above the list and how it yields its condition; its commands
    // call queryRequested().
    void setQueryBar(QWidget *bar, std::function<QString()> condition);
    void queryRequested();

    TframeFastQuery *fastQuery = nullptr;
    // Opens the record editor of the frame's table in a new page (operation 1 or 4);
    // false when the table has no editor or no page could be opened.
    bool openEditor(TframeGrid *frame, int operation);

    QString treeCondition;
    virtual QString PageCondition() const;
    virtual void AddContext(const QString &table, QStringList &context) const;
    virtual void Refresh(bool rebuild);
    // Builds the context list an editor of the frame gets for the operation.
    QStringList editorContext(TframeGrid *frame, int operation) const;

signals:
    // An editor for the frame's table is wanted (operation 1 add, 4 edit).
    void editorRequested(TframeGrid *frame, int operation, const QStringList &context);

protected:
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_queryBar = nullptr;
    std::function<QString()> m_queryCondition;
    QString m_key;
    TframeGrid *m_master = nullptr;
};

} // namespace tyke
