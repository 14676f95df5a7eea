#pragma once
// Loading libraries and in-process COM servers from the program folder.
// A request for "Name.dll" opens "Name.so" beside the program; other names
// ("Name.yoli", "Name.so") are taken as they stand. Failures are reported on
// the debug output and as a result code, never as a crash.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/com/Unknown.h"

namespace platform {

// The folder of the running program, where every deliverable lies.
const std::filesystem::path& ProgramFolder();

// The file a module name maps to in the program folder.
std::filesystem::path ModulePath(std::wstring_view fileName);

// A loaded library; unloads on destruction (the loader counts references,
// so loading the same file twice is cheap and safe).
class Module {
 public:
  Module() = default;
  Module(Module&& other) noexcept;
  Module& operator=(Module&& other) noexcept;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  ~Module();

  // Loads by file name from the program folder. E_INVALIDARG for a name
  // with a folder part, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) for a missing file,
  // E_FAIL when the loader refuses it.
  [[nodiscard]] HRESULT Load(std::wstring_view fileName);
  // Loads by absolute path (for system libraries and tests).
  [[nodiscard]] HRESULT LoadPath(const std::filesystem::path& path);

  bool IsLoaded() const { return handle_ != nullptr; }

  // The address of an export, or null (reported on the debug output).
  void* Symbol(const char* name) const;

  template <typename Function>
  Function Export(const char* name) const {
    return reinterpret_cast<Function>(Symbol(name));
  }

  // Keeps the library loaded for the rest of the process.
  void Leak() { handle_ = nullptr; }

 private:
  void Unload();

  void* handle_ = nullptr;
  std::wstring name_;
};

// Loads a COM server by file name and asks its DllGetClassObject for the
// class (HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) when it has no such
// export). The module stays with the caller, who keeps it while objects
// live; platform::ServerClient (platform/com/ServerClient.h) does that.
[[nodiscard]] HRESULT GetClassObjectFromModule(std::wstring_view fileName, REFCLSID clsid, REFIID iid, void** out,
                                               Module& module);

}  // namespace platform
