// TCancelToken: the one way a run is told to stop. A break lets every track in work end its
// encoder by itself (its input closed, a grace period, then ended); an abort, which is always a
// break as well, ends the encoders at once. Everything that waits in a run waits on these too.
#pragma once

#include "platform/event.h"

class TCancelToken {
public:
  void Break() { Broken.Set(); }
  void Abort() {
    Aborted.Set();
    Broken.Set();
  }
  bool IsBroken() const { return Broken.IsSet(); }
  bool IsAborted() const { return Aborted.IsSet(); }

  TEvent Broken{TEvent::ManualReset};
  TEvent Aborted{TEvent::ManualReset};
};
