// Loading a side module with dlopen; see sidemodule.h.
#include "shared/sidemodule.h"

#include <dlfcn.h>

const void *TSideModule::Table(const std::string &directory, std::string &error) {
  std::lock_guard guard(lock_);
  if (table_)
    return table_;
  const std::string path = directory.empty() ? std::string(fileName_) : directory + "/" + fileName_;
  // Local binding: the module's copies of Qt's or FFmpeg's symbols never bind to the caller's.
  void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char *reason = dlerror();
    error = reason ? reason : path;
    return nullptr;
  }
  auto entry = reinterpret_cast<TSideModuleEntry>(dlsym(module, SideModuleEntryName));
  const void *table = entry ? entry(interface_) : nullptr;
  if (!table) {
    // A module of another build: its table is not this caller's, so it is not used.
    error = path + ": " + SideModuleEntryName + " (" + std::to_string(interface_) + ")";
    dlclose(module);
    return nullptr;
  }
  table_ = table;
  return table_;
}

std::string LibraryDirectoryOf(const void *address) {
  Dl_info info;
  if (dladdr(address, &info) == 0 || !info.dli_fname)
    return std::string();
  const std::string path = info.dli_fname;
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}
