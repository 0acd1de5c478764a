// A side module built only for test_sidemodule: it serves interface 7 with a table of one
// number, 42.
#include "shared/sidemodule.h"

namespace {

struct TTestTable {
  int Value;
};

const TTestTable kTable{42};

} // namespace

QUARROW_SIDE_MODULE(7, &kTable)
