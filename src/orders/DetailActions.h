// Detail lists whose rows are written by their master's editor only: their new,
// edit and delete commands (and the buttons that mirror them) stay hidden.
#pragma once

namespace tyke {

class TframeGrid;

// Hides them now; call again after every refresh of the frame (rights show them again).
void hideRecordActions(TframeGrid *frame);

} // namespace tyke
