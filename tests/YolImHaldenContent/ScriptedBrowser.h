#pragma once
// Drives the content importer plug-in as the browser does: loads it from
// the program folder, hands it folders and known clips, commits on every
// kind 2 from inside the callback and waits for the end of a check.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "YolImporter.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Module.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"

class ScriptedBrowser {
 public:
  explicit ScriptedBrowser(std::wstring dataFolder);
  ~ScriptedBrowser();

  HRESULT Create();
  IYolImporter* Importer() const { return importer_.Get(); }
  RecordingLogWriter& Log() const { return *log_.Get(); }
  FakeProduct& Product() const { return *product_.Get(); }

  // Starts a check with the kinds of the last one forgotten.
  bool StartCheck();
  // Starts a check and waits until kind 3 arrives or the thread ends;
  // true when kind 3 arrived.
  bool RunCheck();
  // The kinds received by the last check, in order (kind 1 left out).
  std::vector<ULONG> Kinds() const;
  // How many kind 2 notifications the last check sent.
  int UpdateCount() const;

  // The published clips' project paths, titles and checksums.
  struct Published {
    std::wstring path;
    std::wstring title;
    DWORD checkSum;
  };
  std::vector<Published> PublishedClips() const;
  platform::ComPtr<IYolClipInfo> FindByPath(const std::wstring& path) const;

  // Called on the check thread, from inside the callback, on each kind 1
  // with text; the test may stop or inspect there.
  std::function<void(const wchar_t*)> onParsing;

 private:
  static HRESULT Callback(IYolImporter* importer, ULONG kind, const wchar_t* text, void* context);

  platform::Module module_;
  platform::ComPtr<FakeProduct> product_;
  platform::ComPtr<RecordingLogWriter> log_;
  platform::ComPtr<IYolImporter> importer_;
  mutable std::mutex lock_;
  std::condition_variable done_;
  bool checkDone_ = false;
  std::vector<ULONG> kinds_;
};
