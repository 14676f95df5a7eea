/*
 * Maps module names to files beside the program, loads them with dlopen and looks up their
 * exports. Module owns one loader handle, which moves with it and is closed once.
 * GetClassObjectFromModule chains these steps: load, find DllGetClassObject, call it.
 */
#include "platform/win/Module.h"

#include <dlfcn.h>

#include <system_error>
#include <utility>

#include "platform/text/Utf.h"
#include "platform/win/DebugOutput.h"

namespace platform {

const std::filesystem::path& ProgramFolder() {
  // Worked out once, on the first call; if the link cannot be read, the current folder at that
  // moment is used from then on.
  static const std::filesystem::path folder = [] {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : program.parent_path();
  }();
  return folder;
}

std::filesystem::path ModulePath(std::wstring_view fileName) {
  std::filesystem::path name(WideToUtf8(fileName));
  // Only these two spellings are replaced: "Name.dll" becomes "Name.so", while "Name.Dll" stays as
  // it is.
  if (name.extension() == ".dll" || name.extension() == ".DLL") name.replace_extension(".so");
  return ProgramFolder() / name;
}

Module::Module(Module&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), name_(std::move(other.name_)) {}

Module& Module::operator=(Module&& other) noexcept {
  if (this != &other) {
    Unload();
    handle_ = std::exchange(other.handle_, nullptr);
    name_ = std::move(other.name_);
  }
  return *this;
}

Module::~Module() { Unload(); }

void Module::Unload() {
  if (handle_) dlclose(std::exchange(handle_, nullptr));
}

HRESULT Module::Load(std::wstring_view fileName) {
  const std::filesystem::path relative(WideToUtf8(fileName));
  if (fileName.empty() || relative.has_parent_path() || relative.is_absolute()) {
    DebugOutput(L"LoadLibrary(%s) failed : not a file name in the program folder", std::wstring(fileName).c_str());
    return E_INVALIDARG;
  }
  return LoadPath(ModulePath(fileName));
}

HRESULT Module::LoadPath(const std::filesystem::path& path) {
  // The old library goes first, so after a failed load the module is empty rather than still
  // holding the previous one.
  Unload();
  name_ = Utf8ToWide(path.string());
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    DebugOutput(L"LoadLibrary(%s) failed : file not found", name_.c_str());
    return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  }
  // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL keeps
  // the library's symbols from resolving those of libraries loaded later.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    DebugOutput(L"LoadLibrary(%s) failed : %S", name_.c_str(), dlerror());
    return E_FAIL;
  }
  return S_OK;
}

void* Module::Symbol(const char* name) const {
  if (!handle_) return nullptr;
  void* address = dlsym(handle_, name);
  if (!address) DebugOutput(L"GetProcAddress(%s, %S) failed", name_.c_str(), name);
  return address;
}

HRESULT GetClassObjectFromModule(std::wstring_view fileName, REFCLSID clsid, REFIID iid, void** out, Module& module) {
  if (!out) return E_POINTER;
  HRESULT hr = module.Load(fileName);
  if (FAILED(hr)) return hr;
  const auto getClassObject = module.Export<DllGetClassObjectFunction>("DllGetClassObject");
  if (!getClassObject) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  // The returned object's code lives in the library, so module must stay loaded while the object
  // is used.
  return getClassObject(clsid, iid, out);
}

}  // namespace platform
