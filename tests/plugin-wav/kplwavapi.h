// The built kplwav.kpl, loaded through the shared plug-in loader.
#pragma once

#include "support/kplmodule.h"

struct TKplwav : TKplModule {
  TKplwav() : TKplModule(Built("kplwav.kpl")) {}

  // Whether the library loaded and has every export the interface requires of it.
  bool Complete() const { return HasInputExports() && CreateStream && Write; }
};
