// The filter row of a list: one editor per visible column, kept under its
// header section, that narrows the list in SQL through the model's column filters.
#pragma once
#include <QHash>
#include <QWidget>

class QHeaderView;
class QLineEdit;
class QTimer;
class QToolButton;

namespace tyke {

class GridListModel;

class GridFilterRow : public QWidget {
    Q_OBJECT
public:
    GridFilterRow(GridListModel &model, QHeaderView &header, QWidget *parent = nullptr);

    // Editors again for the model's current columns (after a rebuild), texts kept
    // for columns the model still filters.
    void rebuild();
    QLineEdit *editor(int column) const { return m_editors.value(column); }
    QToolButton *clearButton() const { return m_clear; }
    // Hands the typed texts to the model now instead of after the typing pause.
    void applyNow();
    void clearAll();
    // Editors back under their header sections (resize, move, scroll).
    void place();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    GridListModel &m_model;
    QHeaderView &m_header;
    QHash<int, QLineEdit *> m_editors;
    QWidget *m_strip = nullptr;
    QToolButton *m_clear = nullptr;
    QTimer *m_pause = nullptr;
};

} // namespace tyke
