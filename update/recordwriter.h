// Putting an update record into the tag of a file being made: the facts of the encoder's audio
// that the record keeps (its length and the CRC of its end, as the final file will hold it), the
// PRIV frame, and the tag's bytes that the settings digest covers.
#pragma once

#include "update/updaterecord.h"

#include <QByteArray>
#include <QString>

class TID3Tag;

// Fills record's AudioBytes and AudioTailCrc from the encoder's output at encodedPath, as the
// final file will hold it (without the encoder's own ID3v2 tag). False when the file cannot be
// read or holds no audio.
bool MeasureEncodedAudio(const QString &encodedPath, TUpdateRecord &record);

// Adds record to tag as its PRIV frame, after the frames of the tag definitions.
void AddUpdateRecordFrame(TID3Tag &tag, const TUpdateRecord &record);

// The bytes tag writes (header, frames, padding), as the settings digest covers them.
QByteArray ID3TagBytes(const TID3Tag &tag);
