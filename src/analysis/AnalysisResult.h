// What one run of an analysis gave: the statement that ran, its columns and rows,
// or why nothing was read.
#pragma once
#include "framework/GridRowBlock.h"

#include <QMetaType>
#include <QStringList>
#include <memory>

namespace tyke {

struct AnalysisResult {
    enum class Status { Ok, Failed, Refused, Superseded };
    Status status = Status::Ok;
    QString statement;   // the statement as it ran (what a saved copy keeps)
    QString error;       // the engine's text when it failed or was refused
    QStringList columns;
    std::shared_ptr<const GridRowBlock> rows = std::make_shared<GridRowBlock>();

    bool ok() const { return status == Status::Ok; }
    int rowCount() const { return rows ? rows->size() : 0; }
};

} // namespace tyke

Q_DECLARE_METATYPE(tyke::AnalysisResult)
