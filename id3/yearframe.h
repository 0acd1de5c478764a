// The text of the frames that carry a date. ID3v2.3's TYER holds a year of four digits and
// ID3v2.4's TDRC a timestamp (yyyy, yyyy-MM-dd, ...); rippers write dates as 01.02.2003,
// 2014/06/10 or 2012-05-01, which players show whole or not at all. A text that is not of the
// frame's form but holds exactly one year is written as that year (in TDRC as the date, where the
// text is one that reads without doubt: yyyy-MM-dd or yyyy/MM/dd); any other text is kept.
#pragma once

#include <QString>

struct TYearFrameText {
  QString Text;      // what the frame is written with
  bool Kept = false; // the text held no one year and is written as it was
};

// Whether frame id (upper case) of a tag of major version 3 or 4 carries a date of that form:
// TYER in either, TDRC in 2.4. Other frames are never changed.
bool IsYearFrame(int majorVersion, const QString &id);

// The text frame id is written with; text itself unless the frame is a year frame.
TYearFrameText YearFrameText(int majorVersion, const QString &id, const QString &text);
