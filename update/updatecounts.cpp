// The update counts line.
#include "update/updatecounts.h"

#include "messages/format.h"
#include "messages/str.h"

// The three counts fill the format in the order kept, made, replaced.
QString UpdateCountsLine(const TUpdateCounts &counts) {
  return str::Format(str::_log_ddd_UpdateCounts, {counts.Kept, counts.Made, counts.Replaced});
}
