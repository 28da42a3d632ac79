// Tests: lets every list inside a widget read its rows (they arrive through the
// event loop; a first screen may start further reads, such as the details that
// follow the focused row).
#pragma once
#include "framework/GridListModel.h"
#include "framework/TframeGrid.h"

#include <QCoreApplication>
#include <QWidget>

namespace tyke::test {

inline void settleLists(QWidget *root)
{
    auto grids = [root] {
        QList<TframeGrid *> all = root->findChildren<TframeGrid *>();
        if (auto *self = qobject_cast<TframeGrid *>(root))
            all << self;
        return all;
    };
    for (int round = 0; round < 50; ++round) {
        bool busy = false;
        for (TframeGrid *g : grids())
            if (g->model()->isBusy()) {
                busy = true;
                g->model()->waitUntilComplete();
            }
        QCoreApplication::processEvents();
        bool still = false;
        for (TframeGrid *g : grids())
            still = still || g->model()->isBusy();
        if (!busy && !still)
            return;
    }
}

} // namespace tyke::test
