/*
 * Hides a grid frame's three record actions and the buttons tied to them, which are found by
 * comparing tooltips.
 */
#include "orders/DetailActions.h"

#include "framework/TframeGrid.h"

#include <QAction>
#include <QPushButton>

namespace tyke {

void hideRecordActions(TframeGrid *frame)
{
    if (!frame)
        return;
    // An empty tooltip is skipped because it would match every button without one.
    for (QAction *a : {frame->actNew, frame->actEdit, frame->actDel}) {
        a->setVisible(false);
        // The frame's buttons carry their action's hint.
        for (QPushButton *b : frame->findChildren<QPushButton *>())
            if (!a->toolTip().isEmpty() && b->toolTip() == a->toolTip())
                b->hide();
    }
}

} // namespace tyke
