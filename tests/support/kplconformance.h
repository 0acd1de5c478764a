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
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A file the plug-in reads, with what it must deliver from it.
struct TKplSample {
  std::string Path;
  WaveStreamFormat Format{};
  QByteArray Frames; // every frame, in Format
};

struct TKplConformance {
  std::string Name;  // for the test names
  QString Plugin;    // the built .kpl
  // Makes (or finds) the sample file; `dir` is a fresh temporary folder for the test.
  std::function<TKplSample(const QString &dir)> MakeSample;
  // Files of the plug-in's own extensions that it must refuse: damaged, truncated, mislabelled.
  std::function<std::vector<std::string>(const QString &dir)> MakeRefused;
  // Whether a handle closed already is checked too (it is for every plug-in that can tell).
  bool CheckClosedHandle = true;
};

inline void PrintTo(const TKplConformance &c, std::ostream *os) {
  *os << c.Name;
}

std::string KplConformanceName(const ::testing::TestParamInfo<TKplConformance> &info);

struct TKplModule;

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
