// The update decision per track and its reasons.
#include "update/updatecheck.h"

#include "messages/str.h"

// Checks go from cheapest to dearest: the file's state, the settings digest, the sources, and last
// the PCM digest, which the caller passes in a second call after a CheckAudio verdict.
TUpdateVerdict DecideUpdate(const TExistingMP3 &existing, const TUpdateWanted &wanted,
                            const std::optional<QByteArray> &pcmDigest) {
  switch (existing.State) {
  case TExistingState::Missing:
    return TUpdateVerdict::MakeMissing;
  case TExistingState::NotOurs:
    return TUpdateVerdict::MakeNotOurs;
  case TExistingState::Incomplete:
    return TUpdateVerdict::MakeIncomplete;
  case TExistingState::Ours:
    break;
  }
  const TUpdateRecord &record = existing.Record;
  // An empty wanted digest counts as a mismatch, so two empty digests never pass for the same
  // settings.
  if (wanted.SettingsDigest.isEmpty() || record.SettingsDigest != wanted.SettingsDigest) {
    return TUpdateVerdict::MakeOtherSettings;
  }
  // Empty sources mean one could not be examined, so the fast path is skipped and the PCM digest
  // decides.
  if (!wanted.Sources.empty() && record.Sources == wanted.Sources) {
    return TUpdateVerdict::KeepUnchanged;
  }
  if (!pcmDigest) {
    return TUpdateVerdict::CheckAudio;
  }
  // An empty PCM digest likewise never matches, so the track is made again.
  return !pcmDigest->isEmpty() && *pcmDigest == record.PcmDigest ? TUpdateVerdict::KeepSameAudio
                                                                 : TUpdateVerdict::MakeOtherAudio;
}

QString UpdateReasonText(TUpdateVerdict verdict) {
  switch (verdict) {
  case TUpdateVerdict::KeepUnchanged:
    return str::_txt_UpdateKeepUnchanged;
  case TUpdateVerdict::KeepSameAudio:
    return str::_txt_UpdateKeepSameAudio;
  case TUpdateVerdict::CheckAudio:
    return str::_txt_UpdateCheckAudio;
  case TUpdateVerdict::MakeMissing:
    return str::_txt_UpdateMakeMissing;
  case TUpdateVerdict::MakeNotOurs:
    return str::_txt_UpdateMakeNotOurs;
  case TUpdateVerdict::MakeIncomplete:
    return str::_txt_UpdateMakeIncomplete;
  case TUpdateVerdict::MakeOtherSettings:
    return str::_txt_UpdateMakeOtherSettings;
  case TUpdateVerdict::MakeOtherAudio:
    return str::_txt_UpdateMakeOtherAudio;
  case TUpdateVerdict::MakeAlbumAudio:
    return str::_txt_UpdateMakeAlbumAudio;
  }
  // Reached only for a value outside the enumeration; gives an empty text.
  return {};
}
