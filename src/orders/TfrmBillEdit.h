// A record editor with a grid of document lines (a bill): the lines are loaded by
// the descendant's statement, an empty row is always waiting at the end, and each
// line's amount is held in one money column or, with ChineseMoney, in twelve
// accounting digit cells.
#pragma once
#include "engine/Money.h"
#include "engine/ResultSet.h"
#include "framework/TfrmEdit.h"

#include <QList>

class QTableWidget;
class QTableWidgetItem;

namespace tyke {

class TfrmBillEdit : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmBillEdit(FrameworkContext &context, QWidget *parent = nullptr);

    QTableWidget *tvDetail = nullptr;
    QAction *actDel = nullptr;
    QAction *actPrint = nullptr;

    int clID = -1;
    int clMoney = -1;
    QList<int> digitColumns; // cl12 … cl1

    bool chineseMoney() const;
    Money readAmount(int row) const;
    void writeAmount(int row, Money amount);
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString &text);
    // Deletes the highlighted rows (at least two rows stay).
    void deleteSelectedRows();
    // Descendant's test of a complete line.
    virtual bool isValidLine(int row) const = 0;

protected:
    // A column of the line grid; its index.
    int addColumn(const QString &caption, int width, bool hidden = false, bool editable = true, bool right = false);
    // The amount column and the twelve digit cells; the digits are hidden in any case
    // when hideDigits (the amount then shows only in the total).
    void addMoneyColumns(const QString &caption, bool hideDigits);
    // Runs the line statement and sizes the grid for the mode: new 2 empty rows,
    // change one row per line and an empty one, view one row per line. False when
    // the lines could not be read (the read message has been shown).
    bool loadLines(const QString &sql, ResultSet *lines);
    // An empty row at the end once the last row holds a complete line.
    void keepEmptyRowAtEnd();
    bool isFilling() const { return m_filling; }
    void setFilling(bool filling) { m_filling = filling; }
    virtual void lineEdited(int row, int column) { Q_UNUSED(row) Q_UNUSED(column) }

private:
    void setRowCountClean(int rows);
    bool m_filling = false;
    QList<int> m_readOnly;
    QList<int> m_right;
};

} // namespace tyke
