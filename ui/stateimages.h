// imglstFileList: the state images of FFileList, drawn by the program itself so they stay sharp
// at every scale: checked, unchecked, track pending, succeeded, failed, definitions, cue sheet
// being converted, converted, ended with an error, cue file missing.
#pragma once

#include <QIcon>
#include <QVector>

// Indexed by TLogStateImage; entry 0 is a null icon.
QVector<QIcon> MakeStateImages();
