// Comparing a track's checksums with its rip log's.
#include "crc/trackcheck.h"

#include "messages/format.h"
#include "messages/str.h"

TTrackCheck CheckTrack(const TRipLogTrack &logged, const TTrackChecksumValues &computed) {
  TTrackCheck check;
  if (logged.ArV1 || logged.ArV2) {
    struct TVersion {
      int Number;
      const std::optional<TRipLogArValue> &Logged;
      std::uint32_t Computed;
    };
    // v2 stands first so that, of the listed versions, the first one becomes the one shown, and
    // the first differing one is v2 when both differ. For example, with v2 agreeing and v1
    // differing, the line gives v1's computed and logged values.
    const TVersion versions[] = {{2, logged.ArV2, computed.ArV2}, {1, logged.ArV1, computed.ArV1}};
    const TVersion *shown = nullptr;
    const TVersion *differing = nullptr;
    for (const TVersion &v : versions) {
      if (!v.Logged)
        continue;
      if (shown == nullptr)
        shown = &v;
      if (differing == nullptr && v.Logged->Checksum != v.Computed)
        differing = &v;
    }
    if (differing != nullptr) {
      check.Mismatch = true;
      check.Lines.append(
          str::Format(str::_log_dd_TrackArNG, {differing->Computed, differing->Logged->Checksum}));
    } else if (shown->Logged->Confidence) {
      check.Lines.append(str::Format(str::_log_ddd_TrackArOK,
                                     {shown->Number, shown->Computed, *shown->Logged->Confidence}));
    } else {
      check.Lines.append(
          str::Format(str::_log_dd_TrackArOKNoConfidence, {shown->Number, shown->Computed}));
    }
  }
  // This is checked apart from AccurateRip: each result appends its own line, and either mismatch
  // leaves Mismatch true.
  if (logged.CopyCrc) {
    if (*logged.CopyCrc == computed.CopyCrc) {
      check.Lines.append(str::Format(str::_log_d_TrackCopyCrcOK, {computed.CopyCrc}));
    } else {
      check.Mismatch = true;
      check.Lines.append(
          str::Format(str::_log_dd_TrackCopyCrcNG, {computed.CopyCrc, *logged.CopyCrc}));
    }
  }
  return check;
}

QString TrackCheckPlanText(const TRipLogTrack &logged) {
  QStringList parts;
  if (logged.CopyCrc)
    parts.append(str::Format(str::_fmt_d_TrackCheckCopyCrc, {*logged.CopyCrc}));
  if (logged.ArV1)
    parts.append(str::Format(str::_fmt_dd_TrackCheckAr, {1, logged.ArV1->Checksum}));
  if (logged.ArV2)
    parts.append(str::Format(str::_fmt_dd_TrackCheckAr, {2, logged.ArV2->Checksum}));
  return parts.join(QStringLiteral(", "));
}
