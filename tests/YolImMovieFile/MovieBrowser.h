#pragma once
// Drives a movie importer as the browser does: hands it folders and known
// clips, commits on every kind 2 from inside the callback and waits for the
// end of a check.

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

class MovieBrowser {
 public:
  explicit MovieBrowser(std::wstring dataFolder);
  ~MovieBrowser();

  // Loads the plug-in from the program folder and creates its importer.
  HRESULT Create();
  // Drives an importer made by the test instead.
  void Adopt(IYolImporter* importer) { importer_ = platform::ComPtr<IYolImporter>(importer); }
  IYolImporter* Importer() const { return importer_.Get(); }
  RecordingLogWriter& Log() const { return *log_.Get(); }
  FakeProduct& Product() const { return *product_.Get(); }

  HRESULT StartCheck();
  // Starts a check and waits until kind 3 arrives; true when it did.
  bool RunCheck();
  // Waits for kind 3 of a started check.
  bool WaitForDone();
  std::vector<ULONG> Kinds() const;
  // The texts of kind 1 in the order they came, empty ones left out.
  std::vector<std::wstring> ParsingTexts() const;

  // The published clip with that project path, or null.
  platform::ComPtr<IYolClipInfo> FindByPath(const std::wstring& path) const;
  std::vector<platform::ComPtr<IYolClipInfo>> Published() const;

  // Called on the check thread on each kind 1 with text.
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
  std::vector<std::wstring> parsing_;
};
