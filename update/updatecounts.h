// The counts of an update run for one sheet (tracks kept, made anew, made over a file that stood
// under their names) and their log line.
#pragma once

#include <QString>

struct TUpdateCounts {
  int Kept = 0;
  int Made = 0;
  int Replaced = 0;
  TUpdateCounts &operator+=(const TUpdateCounts &other) {
    Kept += other.Kept;
    Made += other.Made;
    Replaced += other.Replaced;
    return *this;
  }
};

// "更新モード : スキップ %d / 変換 %d / 置き換え %d"
QString UpdateCountsLine(const TUpdateCounts &counts);
