// A cue sheet's text: the encoding its bytes are read in, and the audio file its FILE line names.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The audio file that a FILE line's name means for the cue sheet at cueFileName. Names written
// on Windows use '\'. A name with a directory part is taken relative to the cue sheet's
// directory unless it is absolute, so the same sheet reads the same audio from wherever the
// program is started.
QString ResolveCueAudioFileName(const QString &cueFileName, const QString &name);

// Reads the cue sheet at cueFileName as lines (not yet trimmed). A byte-order mark decides the
// encoding; without one, codePage does when it is set (a converter name: TextEncodingByName);
// otherwise the candidates of CandidateTextEncodings are tried in order and the first under
// which the sheet's first FILE line names an existing file wins, or the first candidate when
// none does. encoding, when given, receives the encoding used. False, with lines empty, when
// the file cannot be read.
bool ReadCueSheetText(const QString &cueFileName, const QByteArray &codePage, QStringList &lines,
                      QByteArray *encoding = nullptr);
