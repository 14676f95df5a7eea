#pragma once
// A library the engine binds on first use: drivers and codec libraries a
// machine may lack. A missing file or entry point is logged and returned as
// a result, so the reader that needs it fails its open and the process goes
// on. Used by one thread at a time (the owning reader's lock).

#include <filesystem>
#include <optional>

#include "common/log/RovaLog.h"
#include "platform/win/Module.h"

class LazyLibrary {
 public:
  explicit LazyLibrary(std::filesystem::path path) : path_(std::move(path)) {}

  // Loads the library the first time; later calls give the first answer.
  [[nodiscard]] HRESULT Bind(const CRovaLog& log);

  // An entry point of the bound library, or
  // HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND).
  template <typename Function>
  [[nodiscard]] HRESULT Entry(const char* name, Function& out, const CRovaLog& log) {
    void* address = nullptr;
    const HRESULT hr = EntryAddress(name, &address, log);
    if (SUCCEEDED(hr)) out = reinterpret_cast<Function>(address);
    return hr;
  }

 private:
  [[nodiscard]] HRESULT EntryAddress(const char* name, void** address, const CRovaLog& log);

  const std::filesystem::path path_;
  platform::Module module_;
  std::optional<HRESULT> bound_;
};
