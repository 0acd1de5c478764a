// What a run came to, read from the log tree: the outcome of each converted cue sheet (what its
// picture in FFileList shows) and the status bar's line at the end of a run.
#pragma once

#include <QString>

class TLogNode;
struct TRunTotals;

// The outcome flags (TSheetOutcome) of an entry that ended converted: the findings the engine
// reported, failed tracks, and tracks that never ended. trackCount: the sheet's tracks, -1 when
// its conversion never opened; breakRequested: whether the user broke the run. A sheet with
// tracks that never ended was broken off when the user broke the run, else they failed.
int ConvertedSheetOutcome(const TLogNode &entry, int trackCount, bool breakRequested);

// The gravest of the outcome flags: broken off, then failed tracks, then a mismatch; 0 when good.
int GravestOutcome(int outcome);

// "作成 12 / 失敗 1 / CRC不一致 1": the tracks made and failed and the sheets whose CRC did not
// match, over the whole run; the tracks broken off, the sheets broken off and the sheets that
// could not be converted follow when there are any.
QString RunSummaryText(const TRunTotals &run);
