// The conformance suite every wave-stream plug-in passes: its records, exact reading in the
// host's pattern, exact seeking and the edges of the stream, one position per stream, refused
// files and names, handles that are not (or no longer) its own, and the program's own host
// reading through it. A plug-in's test instantiates it with its own sample and refused files:
//
//   INSTANTIATE_TEST_SUITE_P(Kplflac, KplConformance, ::testing::Values(TKplConformance{...}),
//                            KplConformanceName);
//
// and compiles kplconformance.cpp with it.
#pragma once

#include "plugins/wavestream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A file the plug-in reads, with what it must deliver from it.
struct TKplSample {
  std::string Path;
  WaveStreamFormat Format{};
  QByteArray Frames; // every frame, in Format
};

// `frames` of the test tone in `format`, written as WAV and encoded by the real `program` into
// dir/name with the arguments `arguments` gives for that WAV and the output; an encoder that
// fails fails the test with its messages.
TKplSample
EncodedSample(const QString &dir, const QString &name, const WaveStreamFormat &format, int frames,
              const QString &program,
              const std::function<QStringList(const QString &wav, const QString &out)> &arguments);

struct TKplConformance {
  std::string Name; // for the test names
  QString Plugin;   // the built .kpl
  // Makes (or finds) the sample file; `dir` is a fresh temporary folder for the test.
  std::function<TKplSample(const QString &dir)> MakeSample;
  // Files of the plug-in's own extensions that it must refuse: damaged, truncated, mislabelled.
  std::function<std::vector<std::string>(const QString &dir)> MakeRefused;
};

inline void PrintTo(const TKplConformance &c, std::ostream *os) {
  *os << c.Name;
}

std::string KplConformanceName(const ::testing::TestParamInfo<TKplConformance> &info);

struct TKplModule;

// Opens path and reads it from frame 0 in 4410-frame calls, to the end or the first failure,
// whose result is left in `last` (-2: refused when opened); checks that nothing follows a
// failure, and closes the stream.
QByteArray ReadThrough(const TKplModule &plugin, const std::string &path, int align, int &last);

// The plug-in at `path`, loaded once for the whole process as the host keeps it.
TKplModule &LoadedPlugin(const QString &path);

// The fixture of a plug-in's own tests: the plug-in loaded once, a temporary folder for files.
class KplPluginTest : public ::testing::Test {
protected:
  explicit KplPluginTest(QString plugin) : plugin_(std::move(plugin)) {}
  void SetUp() override;

  TKplModule &P() const { return LoadedPlugin(plugin_); }
  QByteArray ReadFile(const std::string &path, int align, int &last) const {
    return ReadThrough(P(), path, align, last);
  }

  QTemporaryDir dir;

private:
  QString plugin_;
};

class KplConformance : public ::testing::TestWithParam<TKplConformance> {
protected:
  void SetUp() override;

  // The plug-in, loaded once for the whole process as the host keeps it.
  TKplModule &P();
  QByteArray FramesAt(int position, int count) const;
  // Reads to the end, `chunk` frames per call, into buffers of exactly the size each call asks
  // for (so that a plug-in writing past them is caught).
  QByteArray ReadToEnd(void *handle, int chunk);

  std::unique_ptr<QTemporaryDir> dir_;
  TKplSample sample_;
  int align_ = 0;
  int total_ = 0;
};
