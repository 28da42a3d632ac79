// The grid of a package's lines in the product editor: code, name, spec and unit as
// copied from the product, price and quantity typed, purchase price kept hidden.
#pragma once
#include "orders/PackageLine.h"

#include <QTableWidget>
#include <functional>

namespace tyke {

class PackageLineGrid : public QTableWidget {
    Q_OBJECT
public:
    enum Column { clID, clCode, clName, clSpec, clUnit, clPrice, clNumber, clInPrice, ColumnCount };

    explicit PackageLineGrid(QWidget *parent = nullptr);

    // Column captions (code … quantity), by column.
    void setCaptions(const QStringList &captions);
    QString caption(int column) const;

    void setLines(const QList<PackageLine> &lines);
    QList<PackageLine> lines() const;
    // A product picked as a new line, quantity 1.
    void appendLine(const PackageLine &line);
    // Removes the focused line; false when there is none.
    bool removeFocused();
    void setEditable(bool editable);

    // A typed price or quantity that does not read as its kind is refused with the
    // message given to this handler and the cell goes back to what it held.
    std::function<void(const QString &message)> refuse;

signals:
    // The lines changed (added, removed, or a price or quantity edited).
    void linesChanged();

private:
    void setRow(int row, const PackageLine &line);
    void cellEdited(QTableWidgetItem *item);

    QStringList m_captions;
    QList<PackageLine> m_lines; // parallel to the rows
    bool m_filling = false;
};

} // namespace tyke
