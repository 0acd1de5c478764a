// The final MP3 file of a track: the tag written here followed by the encoder's audio, with the
// encoder's own ID3v2 tag left out, or the encoder's output as it is. The file appears under its
// name only once it is complete: it is written to a temporary file beside it and renamed (a
// symbolic link of that name is replaced, never followed), so a failure at any point leaves
// either the previous file of that name or none, never a partial one.
#pragma once

#include "id3/outputfile.h"

#include <QString>
#include <stdexcept>

class TID3Tag;

// The size of the ID3v2 tag (header, frames, padding, footer) that header, the first n bytes of a
// file, begins; 0 when they are no ID3v2 header.
qint64 ID3v2TagSize(const char *header, qint64 n);

enum class TMP3FileResult {
  Tagged,    // the file holds the tag and the audio
  Untagged,  // tagging failed; the file is an unchanged copy of the encoder's output
  Failed,    // tagging and the copy failed; no file was made (a previous one stays untouched)
  NameTaken, // something stood under the name that the rule may not replace; nothing was made
};

// Raised where a file made without replacing finds its name taken.
class TNameTakenError : public std::runtime_error {
public:
  TNameTakenError() : std::runtime_error("name taken") {}
};

// Writes tag followed by the audio of encodedPath to mp3Path. Raises TError
// (_err_MargeTagToMP3) when a file cannot be read, written or renamed, or when the encoder's
// output holds no audio after its own tag.
// TNameTakenError when what stands under mp3Path may not be replaced by rule.
void WriteTaggedMP3(const TID3Tag &tag, const QString &encodedPath, const QString &mp3Path,
                    const TReplaceRule &rule = true);

// Copies encodedPath unchanged to mp3Path. Raises TError (_err_CreateMP3File) when a file cannot
// be read, written or renamed, or when the encoder's output is empty.
void CopyMP3File(const QString &encodedPath, const QString &mp3Path,
                 const TReplaceRule &rule = true);

// Moves the encoder's output at encodedPath, untagged, to mp3Path (a rename on one file system,
// else a copy). Raises TError (_err_CreateMP3File) when the output is missing or empty or cannot
// be placed.
void PlaceMP3File(const QString &encodedPath, const QString &mp3Path,
                  const TReplaceRule &rule = true);

// WriteTaggedMP3, and CopyMP3File when that fails. Never throws. The caller logs
// _err_MargeTagToMP3 for Untagged, and for Failed also _err_CreateMP3File. NameTaken when what
// stands under mp3Path may not be replaced by rule.
TMP3FileResult MakeMP3File(const TID3Tag &tag, const QString &encodedPath, const QString &mp3Path,
                           const TReplaceRule &rule = true);
