// A cue sheet's text: the encoding its bytes are read in, and the audio file its FILE line names.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The audio file that a FILE line's name means for the cue sheet at cueFileName. Names written
// on Windows use '\'. A name with a directory part is taken relative to the cue sheet's
// directory unless it is absolute, so the same sheet reads the same audio from wherever the
// program is started.
QString ResolveCueAudioFileName(const QString &cueFileName, const QString &name);

// A sheet's bytes as lines (not yet trimmed), whether they come from a .cue file or from inside
// an image. A byte-order mark decides the encoding; without one, codePage does when it is set (a
// converter name: TextEncodingByName); otherwise the candidates of CandidateTextEncodings are
// tried in order and the first reading that fits accepts wins, or the first candidate when none
// does. encoding, when given, receives the encoding used.
QStringList DecodeCueSheetBytes(const QByteArray &bytes, const QByteArray &codePage,
                                const std::function<bool(const QStringList &lines)> &fits,
                                QByteArray *encoding = nullptr);

// The first FILE line's name among lines, as written; empty when there is none.
QString FirstCueFileName(const QStringList &lines);

// The converter name of the code page that CueCodePage forces on sheets without a byte-order
// mark; empty when none is set. Raises TError _err_s_UnknownCueCodePage for a name that no
// converter knows.
QByteArray ForcedCueCodePage(const QString &setting);

// Reads the cue sheet at cueFileName as lines (DecodeCueSheetBytes), a reading under which the
// sheet's first FILE line names an existing file fitting. False, with lines empty, when the file
// cannot be read.
bool ReadCueSheetText(const QString &cueFileName, const QByteArray &codePage, QStringList &lines,
                      QByteArray *encoding = nullptr);
