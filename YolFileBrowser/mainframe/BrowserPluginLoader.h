#pragma once
// Loads the browser plug-in: the first "*.cpi" library of a folder, in the
// order of the file names, whose class factory makes a plug-in object. Only
// a folder and files that no other user can write are trusted: a folder
// owned by another user or writable by group or others loads nothing, and a
// file that is a link, owned by another user or writable by others is
// skipped; each refusal is logged. Libraries are opened by absolute path.
//
// Threads: the UI thread, once while the main frame is created.

#include <filesystem>
#include <memory>
#include <vector>

#include "JovLogWriter.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Module.h"

// One loaded plug-in library and its class factory. Releasing the record
// releases the factory, then frees the library.
struct CComLoader {
  CComLoader() = default;
  CComLoader(const CComLoader&) = delete;
  CComLoader& operator=(const CComLoader&) = delete;
  ~CComLoader() { factory.Reset(); }

  platform::Module module;
  platform::ComPtr<IClassFactory> factory;
};

struct BrowserPlugin {
  std::vector<std::shared_ptr<CComLoader>> libraries;
  // Null when no library gave a plug-in object.
  platform::ComPtr<IUnknown> object;
};

// Hands the plug-in the log writer and the command line, as it is made.
BrowserPlugin LoadBrowserPlugin(const std::filesystem::path& folder, IJovLogWriter* log, const wchar_t* commandLine);
