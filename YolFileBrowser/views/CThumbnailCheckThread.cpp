/*
 * Keeps each clip's thumbnail in step with the view's kind. Run takes indexes from the queue the
 * UI thread can reorder, and CheckClip resolves the folder of the clip's store, then copies,
 * checks or creates the picture there. Only a change goes further: to the clip cache if wanted,
 * then to the window as a message. A stop is looked for before the first clip, between clips and
 * ahead of the thumbnail work.
 */
#include "YolFileBrowser/views/CThumbnailCheckThread.h"

#include <algorithm>
#include <filesystem>

#include "YolCatalogInfoManager.h"
#include "YolClipAdditionalInfo.h"
#include "YolClipCacheControl.h"
#include "YolFileBrowser/thumbnails/ThumbnailDownload.h"
#include "common/files/FolderTree.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Thread.h"

namespace {

constexpr DWORD kClipCapsThumbnailIncluded = 0x80;

// The thumbnail folder of the store the clip was loaded through.
[[nodiscard]] bool ThumbnailFolderOf(IYolClipInfo* clip, std::wstring& folder) {
  // A clip without an owner ends like a store without the still setting: no folder, and CheckClip
  // leaves the clip alone.
  auto* store = static_cast<IYolCatalogInfoManager*>(clip->GetOwner());
  const auto still = store ? platform::QueryAs<IYolSaveStillSetting>(store) : platform::ComPtr<IYolSaveStillSetting>();
  if (!still) return false;
  wchar_t buffer[1024] = {};
  ULONG length = 1024;
  if (FAILED(still->GetThumbnailFolder(buffer, &length))) return false;
  folder = buffer;
  return true;
}

}  // namespace

// The base is built before context_, so context.log is read before the move empties context.
CThumbnailCheckThread::CThumbnailCheckThread(ThumbnailThreadContext context)
    : ClipWorkerThread(context.log, L"StopCheckThumbnailThread"), context_(std::move(context)) {}

CThumbnailCheckThread::~CThumbnailCheckThread() { Stop(); }

int CThumbnailCheckThread::Start(std::vector<platform::ComPtr<IYolClipInfo>> clips) {
  return StartWorker(std::move(clips), [this] { Run(); });
}

void CThumbnailCheckThread::Run() {
  log_.Info(L"CheckThumbnailThread start");
  platform::SetCurrentThreadLowestPriority();
  std::vector<std::wstring> foldersMade;
  if (!queue_.WaitForStop(context_.startPause)) {
    // Take blocks on a drained queue, so only a stop ends the loop, and a clip prioritized after
    // the first pass is checked again.
    while (const auto index = queue_.Take()) {
      // The snapshot may be shorter than an index a paint put in front.
      IYolClipInfo* clip = ClipAt(*index);
      if (!clip) continue;
      if (!CheckClip(*index, clip, foldersMade)) queue_.Idle();
      if (queue_.WaitForStop(std::chrono::milliseconds(1))) break;
    }
  }
  queue_.Idle();
  log_.Info(L"CheckThumbnailThread end");
}

// True when the clip's thumbnail state changed.
bool CThumbnailCheckThread::CheckClip(int index, IYolClipInfo* clip, std::vector<std::wstring>& foldersMade) {
  std::wstring folder;
  if (!ThumbnailFolderOf(clip, folder)) return false;
  // foldersMade lives as long as one Run: 500 clips from two stores prepare two folders, not 500.
  if (std::find(foldersMade.begin(), foldersMade.end(), folder) == foldersMade.end()) {
    std::error_code error;
    std::filesystem::create_directories(platform::WideToUtf8(folder), error);
    SetEveryoneFullAccess(folder);
    // Remembered even if creation failed, so the error is logged once per folder and run, and the
    // clip is still tried.
    foldersMade.push_back(folder);
    if (!std::filesystem::is_directory(platform::WideToUtf8(folder), error))
      log_.Error(L"Thumbnail Thread - GetFileAttributes() error - %s", folder.c_str());
  }
  if (queue_.Stopped()) return false;
  // Asked once per clip, so check and creation work on the same kind even if the view switches
  // meanwhile.
  const INT kind = context_.kind ? context_.kind() : 0;
  bool updated = false;
  if (clip->GetClipCaps() & kClipCapsThumbnailIncluded) {
    // The clip brought its own picture: it is only copied. A copy that
    // fails leaves copied at 0: the clip's state is unchanged.
    INT copied = 0;
    (void)context_.creator->CopyThumbnailFile(0, clip, &copied);
    updated = copied != 0;
  } else if (const auto info = platform::QueryAs<IYolClipAdditionalInfo>(clip)) {
    LPCWSTR recorded = kind == 0 ? info->GetSingleThumbnail() : info->GetMultipleThumbnail();
    INT changed = 0;
    const bool server = IsServerThumbnailPath(recorded ? recorded : L"");
    const std::wstring browserFolder = context_.product && context_.product->GetBrowserThumbnailFolder()
                                           ? context_.product->GetBrowserThumbnailFolder()
                                           : L"";
    const HRESULT checked = server
                                ? context_.creator->CheckSpecialThumbnailFileExists(kind, clip, browserFolder, &changed)
                                : context_.creator->CheckThumbnailFile(kind, clip, folder, &changed);
    // A check that succeeds creates nothing, and changed alone decides whether the view hears of
    // it. Any failure code leads to creation.
    if (SUCCEEDED(checked)) {
      updated = changed != 0;
    } else {
      queue_.SetWorking(clip->GetTitle() ? clip->GetTitle() : L"");
      // A title is patient data: the log names the clip by its place.
      log_.Info(L"create thumbnail. clip : %d", index);
      updated = SUCCEEDED(context_.creator->CreateThumbnail(context_.window, kind, index, clip, stop_.get(), folder));
      log_.Debug(L"create thumbnail done");
    }
  }
  if (!updated) return false;
  auto* store = static_cast<IYolCatalogInfoManager*>(clip->GetOwner());
  // The cache is written before the message goes out. A refusal is only logged, and the view still
  // repaints.
  if (store && context_.clipDetection && context_.clipDetection())
    if (const auto cache = platform::QueryAs<IYolClipCacheControl>(store);
        cache && FAILED(cache->UpdataThumbnailFilePath(clip)))
      log_.Warn(L"thumbnail path of clip %d not stored in the clip cache", index);
  // Posted, not sent: the UI thread may be joining this thread in StopWorker, and a send that
  // waited for it would deadlock.
  platform::ui::PostMessage(context_.window, WM_CLIP_ITEM_UPDATED, static_cast<WPARAM>(index), 0);
  return true;
}
