#pragma once
// Drives an importer as the browser does: loads its plug-in from the program
// folder (or adopts one the test made), hands it folders and known clips,
// commits on every kind 2 from inside the callback and waits for the end of a
// check.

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
  // pluginFile: the plug-in's file name in the program folder.
  ScriptedBrowser(std::wstring dataFolder, std::wstring pluginFile);
  ~ScriptedBrowser();

  // Loads the plug-in and creates its importer.
  HRESULT Create();
  // Drives an importer made by the test instead.
  void Adopt(IYolImporter* importer) { importer_ = platform::ComPtr<IYolImporter>(importer); }
  IYolImporter* Importer() const { return importer_.Get(); }
  RecordingLogWriter& Log() const { return *log_.Get(); }
  FakeProduct& Product() const { return *product_.Get(); }

  // Starts a check with the kinds and texts of the last one forgotten.
  HRESULT StartCheck();
  // Starts a check and waits until kind 3 arrives; true when it did.
  bool RunCheck();
  // Waits for kind 3 of a started check, then stops the check thread.
  bool WaitForDone();
  // The kinds received by the last check, in order (kind 1 left out).
  std::vector<ULONG> Kinds() const;
  // How many kind 2 notifications the last check sent.
  int UpdateCount() const;
  // The texts of kind 1 in the order they came, empty ones left out.
  std::vector<std::wstring> ParsingTexts() const;

  // The published clips' project paths, titles and checksums.
  struct PublishedClip {
    std::wstring path;
    std::wstring title;
    DWORD checkSum;
  };
  std::vector<PublishedClip> PublishedClips() const;
  std::vector<platform::ComPtr<IYolClipInfo>> Published() const;
  // The published clip with that project path, or null.
  platform::ComPtr<IYolClipInfo> FindByPath(const std::wstring& path) const;

  // Called on the check thread, from inside the callback, on each kind 1
  // with text; the test may stop or inspect there.
  std::function<void(const wchar_t*)> onParsing;

 private:
  static HRESULT Callback(IYolImporter* importer, ULONG kind, const wchar_t* text, void* context);

  std::wstring pluginFile_;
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
