// imglstFileList: the state images of FFileList, drawn by the program itself so they stay sharp
// at every scale: checked, unchecked, track pending, succeeded, failed, definitions, cue sheet
// being converted, converted, ended with an error, cue file missing; the pictures a converted
// cue sheet shows in place of "converted" when not all went well; a track broken off; a listed
// cue sheet flagged with a problem.
#pragma once

#include "log/logtree.h"

#include <QIcon>
#include <QVector>

// The pictures of a converted cue sheet by its gravest outcome, after the state images.
enum TOutcomeImage : int {
  OutcomeImageTracksFailed = LogImageCueFileMissing + 1, // converted, some tracks not made
  OutcomeImageBroken = 12,                               // broken off by the user
  OutcomeImageCrcMismatch = 13, // converted, but the audio does not match the rip log's CRC
};
// A listed cue sheet that a run would fail on: its check box with a warning sign on it.
enum TListImage : int {
  ListImageCheckedProblem = LogImageTrackBroken + 1,
  ListImageUncheckedProblem = 16,
};
// Every picture: the state images, the outcome pictures, the broken-off track's and the flagged
// entries' after them.
constexpr int StateImageCount = ListImageUncheckedProblem + 1;

// Indexed by TLogStateImage and TOutcomeImage; entry 0 is a null icon.
QVector<QIcon> MakeStateImages();

// The picture a node shows: its state image, for a converted cue sheet with findings the
// picture of the gravest, for a listed one with a problem its check box flagged.
int DisplayedImage(const TLogNode &node);
