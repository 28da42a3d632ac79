// Reads the rows a list puts out (export, print, copy) on the reader's thread:
// every row of its statement, or the rows of given keys, in list order, as the
// values of the shown columns. Long: reports progress and stops when cancelled.
#pragma once
#include "engine/ReadControl.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

namespace tyke {

class Connection;

struct GridOutputRead {
    // Every row of this statement (in its order), or, when empty, the rows of keys:
    // batch i of kKeyBatch keys is read by batchStatements[i] (in any order).
    QString statement;
    QList<qint64> keys;
    QStringList batchStatements;
    QString keyField = QStringLiteral("ID");
    // The result columns to take, in output order.
    QStringList fields;
    qint64 expectedRows = 0; // for progress; 0 when unknown
    // Takes each row as it is read instead of collecting them (an export writing
    // straight to its file); false stops the read.
    std::function<bool(const QVector<QVariant> &row)> sink;

    struct Result {
        bool ok = false;
        bool cancelled = false;
        QString error;
        QVector<QVector<QVariant>> rows; // empty when a sink took them
        qint64 count = 0;                // rows read
    };
    Result run(Connection &c, const ReadControl &control) const;

    static constexpr int kKeyBatch = 500;
};

} // namespace tyke
