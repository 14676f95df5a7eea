/*
 * Loads an importer plug-in, hands it the fake product and the recording log, and records the
 * notifications its checks send. StartCheck clears the last check's record and passes Callback
 * with this object as context; Callback fills the record, and WaitForDone sleeps until the end
 * notification sets checkDone_. The record is shared between the notifying thread and the test's,
 * so lock_ guards it. An importer must come from Create or Adopt before a check starts or clips
 * are read.
 */
#include "support/ScriptedBrowser.h"

#include <gtest/gtest.h>

#include <chrono>

ScriptedBrowser::ScriptedBrowser(std::wstring dataFolder, std::wstring pluginFile)
    : pluginFile_(std::move(pluginFile)),
      product_(FakeProduct::Create(std::move(dataFolder))),
      log_(RecordingLogWriter::Create()) {}

ScriptedBrowser::~ScriptedBrowser() {
  // Stopping comes first because Callback writes into this object through its context pointer. The
  // importer is then let go while its plug-in's code is still loaded.
  if (importer_) importer_->StopCheck();
  importer_.Reset();
  // The reader engine the plug-in brings in keeps process-wide state;
  // unloading would leave it unreachable rather than freed.
  module_.Leak();
}

HRESULT ScriptedBrowser::Create() {
  HRESULT hr = module_.Load(pluginFile_);
  if (FAILED(hr)) return hr;
  auto create = module_.Export<CreateYolImporterFunction>(kCreateYolImporterExport);
  // A file that loads but lacks the export gives E_FAIL, while a failed load keeps its own code.
  if (!create) return E_FAIL;
  return create(importer_.ReleaseAndGetAddressOf(), product_.Get(), log_.Get());
}

HRESULT ScriptedBrowser::Callback(IYolImporter* importer, ULONG kind, const wchar_t* text, void* context) {
  auto* self = static_cast<ScriptedBrowser*>(context);
  if (kind == CheckClipInfoNotify_Parsing) {
    if (text && *text) {
      {
        std::lock_guard<std::mutex> held(self->lock_);
        self->parsing_.emplace_back(text);
      }
      // Called with lock_ released, so the handler may call ParsingTexts or Kinds, which take the
      // same non-recursive mutex. The text is already recorded by then.
      if (self->onParsing) self->onParsing(text);
    }
    return S_OK;
  }
  if (kind == CheckClipInfoNotify_Update) {
    // The commit runs before the kind is recorded and outside lock_, so a counted update has
    // already had its commit attempted.
    EXPECT_EQ(importer->CommitCheck(), S_OK);
  }
  std::lock_guard<std::mutex> held(self->lock_);
  self->kinds_.push_back(kind);
  if (kind == CheckClipInfoNotify_CheckDone) {
    self->checkDone_ = true;
    self->done_.notify_all();
  }
  return S_OK;
}

HRESULT ScriptedBrowser::StartCheck() {
  {
    // Cleared before the importer starts, since notifications may arrive before its StartCheck
    // returns and would otherwise be wiped.
    std::lock_guard<std::mutex> held(lock_);
    kinds_.clear();
    parsing_.clear();
    checkDone_ = false;
  }
  return importer_->StartCheck(&Callback, this);
}

bool ScriptedBrowser::WaitForDone() {
  {
    // Generous: the check reads media on a loaded machine.
    std::unique_lock<std::mutex> held(lock_);
    done_.wait_for(held, std::chrono::minutes(10), [&] { return checkDone_; });
  }
  // The wait's lock is released by now, so a callback still under way can finish while the check
  // stops. checkDone_ is read again afterwards, so an end that arrives just after the time limit
  // still counts.
  importer_->StopCheck();
  std::lock_guard<std::mutex> held(lock_);
  return checkDone_;
}

bool ScriptedBrowser::RunCheck() { return SUCCEEDED(StartCheck()) && WaitForDone(); }

std::vector<ULONG> ScriptedBrowser::Kinds() const {
  std::lock_guard<std::mutex> held(lock_);
  return kinds_;
}

int ScriptedBrowser::UpdateCount() const {
  std::lock_guard<std::mutex> held(lock_);
  int count = 0;
  // Each comparison adds 0 or 1: recorded kinds 2, 2, 3 give 2.
  for (const ULONG kind : kinds_) count += kind == CheckClipInfoNotify_Update;
  return count;
}

std::vector<std::wstring> ScriptedBrowser::ParsingTexts() const {
  std::lock_guard<std::mutex> held(lock_);
  return parsing_;
}

std::vector<platform::ComPtr<IYolClipInfo>> ScriptedBrowser::Published() const {
  std::vector<platform::ComPtr<IYolClipInfo>> clips;
  const ULONG count = importer_->GetClipCount();
  for (ULONG i = 0; i < count; ++i) {
    platform::ComPtr<IYolClipInfo> clip;
    // A clip that cannot be fetched is skipped, so positions may differ from the importer's: if
    // index 1 of 3 fails, the clip at index 2 lands at position 1.
    if (SUCCEEDED(importer_->GetClip(i, clip.ReleaseAndGetAddressOf()))) clips.push_back(clip);
  }
  return clips;
}

std::vector<ScriptedBrowser::PublishedClip> ScriptedBrowser::PublishedClips() const {
  std::vector<PublishedClip> clips;
  for (const auto& clip : Published())
    clips.push_back({clip->GetProjectPath(), clip->GetTitle(), static_cast<DWORD>(clip->GetCheckSum())});
  return clips;
}

platform::ComPtr<IYolClipInfo> ScriptedBrowser::FindByPath(const std::wstring& path) const {
  // The match is exact, including case, and the first of several equal paths wins.
  for (const auto& clip : Published())
    if (path == clip->GetProjectPath()) return clip;
  return nullptr;
}
