#pragma once
// The work of one open on its own thread, "OpenFileThread": every file of
// the tracks added to the timeline player, the player's open with the
// status callback and the cancel event, and the checks of the result. The
// job reports to the dialog only by posting WM_WORK_PROGRESS (wParam: files
// begun) and, at its end, WM_WORK_DONE. The thread and the dialog share the
// job, so a dialog that stops waiting leaves the thread a live job and
// engine to finish with.
//
// Threads: the UI thread starts, cancels and reads; the worker and the
// engine's callback run on "OpenFileThread". Lock() guards the status
// callback, which the dialog takes while it asks whether to cancel, so the
// engine's next report waits for the answer.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "JovFilePlayer/frame/openflow/COpenFileTracks.h"
#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"
#include "platform/win/Event.h"

inline constexpr UINT WM_WORK_PROGRESS = 0x9001;
inline constexpr UINT WM_WORK_DONE = 0x9002;

class COpenFileJob : public std::enable_shared_from_this<COpenFileJob> {
 public:
  COpenFileJob(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, IJovLogWriter* log,
               IRovaTimeLineFilePlayer* player, std::shared_ptr<COpenFileTracks> tracks, bool usesContentParser,
               HWND dialog);
  ~COpenFileJob();
  COpenFileJob(const COpenFileJob&) = delete;
  COpenFileJob& operator=(const COpenFileJob&) = delete;

  // Starts the worker; E_FAIL when no thread can be made.
  [[nodiscard]] HRESULT Start();
  void Cancel() { cancel_.Set(); }
  // Joins the worker when it ends within the time; otherwise lets it finish
  // on its own and answers false. True when no worker runs.
  [[nodiscard]] bool WaitForEnd(DWORD timeoutMs);
  bool IsRunning() const { return worker_.joinable(); }

  CCritSec& Lock() { return lock_; }
  // Read after WM_WORK_DONE.
  [[nodiscard]] HRESULT Result() const { return result_; }
  std::vector<std::wstring> Errors();
  INT TotalFileCount() const { return totalFiles_; }

 private:
  void Run();
  void AddFiles();
  void CheckTimelineLength();
  void LearnRecordStart();
  static INT OnOpenStatus(RovaFileOpenStatusInfo* info, UINT64 context);
  INT OnStatus(const RovaFileOpenStatusInfo& info);

  // What the job needs of the player settings, read on the UI thread that
  // makes the job: the settings document belongs to that thread, whose
  // windows read (and so write defaults into) it while the worker runs.
  struct TakenSettings {
    INT deinterlace = 0;
    INT pauseField = 0;
    INT maximumHours = 0;
  };

  platform::ComPtr<IJovProductPlayerSetting> product_;
  CJovLog log_;
  const std::optional<TakenSettings> settings_;
  const UINT openFlags_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  std::shared_ptr<COpenFileTracks> tracks_;
  const HWND dialog_;
  const INT totalFiles_;

  CCritSec lock_;
  platform::Event cancel_{platform::Event::ResetMode::Manual};
  platform::Event ended_{platform::Event::ResetMode::Manual};
  std::atomic<INT> progress_{0};
  std::vector<std::wstring> errors_;
  std::atomic<HRESULT> result_{S_OK};
  std::thread worker_;
};
