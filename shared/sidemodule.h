// TSideModule: a library of the project's own that a plug-in or the program loads with dlopen
// only when a run first needs what it holds: a decoder with its codec library, a page with Qt
// Widgets, the picture code with Qt Gui. What such a module links is then mapped only by the
// runs that use it. Every module exports one C function, SideModuleEntryName, which gives the
// table of functions of the interface number it is asked for, or null when it was built for
// another one. Plain C++ without Qt, so that libMAC.so can use it as well.
#pragma once

#include <mutex>
#include <string>

// The one export of every module: `const void *QuarrowSideModule(int interface)`.
inline constexpr char SideModuleEntryName[] = "QuarrowSideModule";
using TSideModuleEntry = const void *(*)(int interface);

// Defines the export in a module's source: QUARROW_SIDE_MODULE(kMyInterface, &table).
#define QUARROW_SIDE_MODULE(interfaceNumber, table)                                                \
  extern "C" __attribute__((visibility("default"))) const void *QuarrowSideModule(int interface) { \
    return interface == (interfaceNumber) ? static_cast<const void *>(table) : nullptr;            \
  }

class TSideModule {
public:
  // `fileName`: the module's file name; `interface`: the interface number its table must have.
  TSideModule(const char *fileName, int interface) : fileName_(fileName), interface_(interface) {}

  // The module's table, the module loaded on the first call that succeeds: from `directory`
  // when that is not empty, else by its name alone, which dlopen looks up along the caller's
  // run path. A loaded module stays loaded until the process ends, so the table stays valid.
  // Null when the module is missing, cannot be loaded, has no entry or serves another
  // interface; `error` then holds the reason (the loader's own text, which names the file). A
  // failure is tried again on the next call. Thread-safe; never throws.
  const void *Table(const std::string &directory, std::string &error);
  template <typename T> const T *TableAs(const std::string &directory, std::string &error) {
    return static_cast<const T *>(Table(directory, error));
  }

private:
  const char *fileName_;
  int interface_;
  std::mutex lock_;
  const void *table_ = nullptr;
};

// The folder of the library (or program) that holds `address`, one of its functions; empty
// when the loader does not know it.
std::string LibraryDirectoryOf(const void *address);
