// The analysis pages on the ribbon: list, member and sale analyses (and the three
// pages without built-in analyses, whose actions the ribbon keeps hidden).
#pragma once

namespace tyke {
class TStudioSession;
void RegisterAnalysisScreens(TStudioSession &studio);
} // namespace tyke
