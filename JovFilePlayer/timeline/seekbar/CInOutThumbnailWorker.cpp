/*
 * Makes thumbnails one at a time on a worker thread. Push fills a locked queue; Run polls it, asks
 * the model for the file path and lets CreateInOutThumbnail decode, scale and encode the frame.
 * The scaler and encoder live as long as the object, and Start ends the previous thread first, so
 * one worker at a time uses them. Start also empties the queue, so jobs for a new content must be
 * pushed after it.
 */
#include "JovFilePlayer/timeline/seekbar/CInOutThumbnailWorker.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovFilePlayer/services/fileutil/PrivateFolders.h"
#include "RovaVideoInfo.h"
#include "common/log/RovaLoggerHelper.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Thread.h"

namespace {

constexpr INT kUnspecifiedColour = 2;
constexpr DWORD kIdleWaitMs = 1;
constexpr DWORD kPlayingWaitMs = 1000;

bool IsSet(platform::Event* stop) { return stop->Wait(0) == WAIT_OBJECT_0; }

}  // namespace

HRESULT CreateInOutThumbnail(IRovaTimeLineFilePlayer* player, IRovaStretch* stretcher, IRovaImageEncoder* encoder,
                             INT track, INT frame, const std::wstring& path, INT* created) {
  if (created) *created = 0;
  const std::filesystem::path file = platform::PathFromWide(path);
  std::error_code error;
  // Comes before the pointer checks, so an existing picture succeeds without a player. The
  // error_code form does not throw; on an error it returns false and the picture is made.
  if (std::filesystem::exists(file, error)) return S_OK;
  if (!player || !stretcher || !encoder) return E_POINTER;
  platform::ComPtr<IRovaVideoFrame> source;
  HRESULT hr = player->GetTrackFrame(track, frame, VideoFourCC_YUY2, source.ReleaseAndGetAddressOf());
  // Success without a frame becomes a failure, so the steps below can use source.
  if (SUCCEEDED(hr) && !source) hr = E_FAIL;
  platform::ComPtr<IRovaVideoInfo> sourceInfo, small;
  if (SUCCEEDED(hr)) hr = source->GetVideoInfo(sourceInfo.ReleaseAndGetAddressOf());
  // Cloned so that only the size differs from the source's format and the source's own info stays
  // unchanged.
  if (SUCCEEDED(hr)) hr = sourceInfo->Clone(small.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr))
    hr =
        small->SetSize(RovaMakePair(static_cast<UINT>(kInOutThumbnailWidth), static_cast<UINT>(kInOutThumbnailHeight)));
  platform::ComPtr<IRovaVideoFrame> scaled;
  if (SUCCEEDED(hr)) hr = CreateRovaSystemMemoryVideoFrame(scaled.ReleaseAndGetAddressOf(), small.Get(), nullptr);
  if (SUCCEEDED(hr)) hr = stretcher->StretchFrame(source.Get(), scaled.Get(), 0);
  if (FAILED(hr)) return hr;

  // These values stand when the source has no colour description; that is no reason to fail.
  INT primaries = kUnspecifiedColour, transfer = kUnspecifiedColour, matrix = kUnspecifiedColour;
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  if (SUCCEEDED(sourceInfo->GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf())) && colour) {
    primaries = colour->GetColorPrimaries();
    transfer = colour->GetTransferCharacteristics();
    matrix = colour->GetMatrixCoefficients();
  }
  // The picture shows a patient's clip.
  if (CreatePrivateFolderChain(platform::WideFromPath(file.parent_path())) != 0) return E_FAIL;
  hr = encoder->SaveFileFromVideoFrame(scaled.Get(), RovaImage_Jpeg, RovaImageInterpolation_BlendRows, nullptr,
                                       path.c_str(), nullptr, primaries, transfer, matrix, 1, nullptr);
  if (FAILED(hr)) return hr;
  // Mode 0600 lets only the owner read and write; it is set after encoding because the file has to
  // exist.
  if (chmod(file.c_str(), 0600) != 0) return E_FAIL;
  if (created) *created = 1;
  return S_OK;
}

CInOutThumbnailWorker::CInOutThumbnailWorker(IJovLogWriter* log) {
  platform::ComPtr<IRovaLogger> logger;
  // A logger that cannot be made stays null, and nothing is logged.
  (void)CreateRovaLoggerHelper(log, logger.ReleaseAndGetAddressOf());
  CreateRovaStretch(stretcher_.ReleaseAndGetAddressOf(), logger.Get());
  CreateRovaImageEncoder(encoder_.ReleaseAndGetAddressOf(), logger.Get());
}

// The worker uses this object's members, so it must end before they are destroyed.
CInOutThumbnailWorker::~CInOutThumbnailWorker() { Stop(); }

void CInOutThumbnailWorker::Push(INT track, INT frame) {
  CAutoLock held(&jobLock_);
  jobs_.emplace_back(track, frame);
}

bool CInOutThumbnailWorker::Pop(std::pair<INT, INT>& job) {
  CAutoLock held(&jobLock_);
  if (jobs_.empty()) return false;
  job = jobs_.front();
  jobs_.pop_front();
  return true;
}

void CInOutThumbnailWorker::Start(IRovaTimeLineFilePlayer* player, const INOUT_MANAGER_PTR& model, HWND mainWindow) {
  Stop();
  // The player and the model are captured by value, so the worker holds its own references to them
  // while it runs.
  thread_.Start([this, bound = platform::ComPtr<IRovaTimeLineFilePlayer>(player), model,
                 mainWindow](platform::Event& stop) { Run(&stop, bound, model, mainWindow); });
}

void CInOutThumbnailWorker::Stop() {
  // The thread ends before jobLock_ is taken: Pop needs that lock, so waiting for the worker while
  // holding it could deadlock.
  thread_.Stop();
  CAutoLock held(&jobLock_);
  jobs_.clear();
}

void CInOutThumbnailWorker::Run(platform::Event* stop, platform::ComPtr<IRovaTimeLineFilePlayer> player,
                                INOUT_MANAGER_PTR model, HWND mainWindow) {
  platform::SetCurrentThreadName(L"InOutThumbnailThread");
  // One wait serves as both the idle pause and the stop check, and it also runs between two jobs.
  while (stop->Wait(kIdleWaitMs) != WAIT_OBJECT_0) {
    // Decoding pictures would take from the playback.
    PlayState state = PlayState_Stopped;
    if (player && SUCCEEDED(player->GetPlayState(&state)) && state == PlayState_Playing) {
      // Waits on the stop event instead of sleeping, so Stop need not sit out the second. The job
      // is popped further down and so stays queued during playback.
      stop->Wait(kPlayingWaitMs);
      continue;
    }
    std::pair<INT, INT> job;
    if (!Pop(job)) continue;
    std::wstring path;
    // The job has left the queue by now, so one without a path is dropped, not retried.
    if (!model || FAILED(model->GetThumbnailPath(job.first, job.second, path))) continue;
    INT created = 0;
    // A picture that already existed leaves created at 0 and posts nothing; nor does one finished
    // after the stop was signalled.
    if (SUCCEEDED(CreateInOutThumbnail(player.Get(), stretcher_.Get(), encoder_.Get(), job.first, job.second, path,
                                       &created)) &&
        created && mainWindow && !IsSet(stop))
      platform::ui::PostMessage(mainWindow, WM_INOUT_THUMBNAIL_DONE, 0, 0);
  }
}
