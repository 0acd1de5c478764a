// ReplayGain 2.0 values from loudness measurements: the gain that brings a track or an album to
// the reference loudness of -18 LUFS, its peak, and the texts of the TXXX frames players read.
#pragma once

#include <QString>
#include <optional>
#include <vector>

class TLoudnessMeter;

// What the user chose: no values, the track values, or the track and the album values.
enum class TReplayGainMode { Off = 0, Track = 1, Album = 2 };

struct TReplayGainValues {
  double Gain = 0.0; // dB
  double Peak = 0.0; // linear, 1.0 full scale
};

constexpr double ReplayGainReference = -18.0; // LUFS

// The track's values; none when the meter has no measurement or the track stays below the gate
// (silence has no loudness to correct).
std::optional<TReplayGainValues> TrackReplayGain(const TLoudnessMeter &meter);

// The album's values over every meter, measured together: none when any meter has no measurement,
// the meters differ in their sample rate or channels, or the album stays below the gate.
std::optional<TReplayGainValues> AlbumReplayGain(const std::vector<const TLoudnessMeter *> &meters);

// "-6.52 dB" and "0.988547", as players expect them whatever the locale.
QString FormatReplayGain(double gain);
QString FormatReplayPeak(double peak);

// The tag names of the four TXXX frames.
inline const QString ReplayGainTrackGainName = QStringLiteral("TXXX.REPLAYGAIN_TRACK_GAIN");
inline const QString ReplayGainTrackPeakName = QStringLiteral("TXXX.REPLAYGAIN_TRACK_PEAK");
inline const QString ReplayGainAlbumGainName = QStringLiteral("TXXX.REPLAYGAIN_ALBUM_GAIN");
inline const QString ReplayGainAlbumPeakName = QStringLiteral("TXXX.REPLAYGAIN_ALBUM_PEAK");
