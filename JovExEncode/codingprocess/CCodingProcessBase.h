#pragma once
// What the encode process and the remux process share around their runs:
// the media logger made over the job's logger, Start that sets the run up on
// the caller's thread and hands it to a thread of its own (a failed or
// cancelled set-up posts its status and leaves nothing running), Stop from
// any thread, the activity time and the result files.
//
// Threads: Start and Stop are serialised; a Stop that comes while Start is
// still setting up ends the start as cancelled. The window handle and the
// stop requests are atomics, the activity time and the result files have
// locks of their own.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JovExEncode/codingprocess/ICodingProcess.h"
#include "RovaLogger.h"
#include "TeskDBEncoderSetting.h"
#include "common/files/VolumeProbe.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

struct ITeskDBRegisterJobInfo;

class CCodingProcessBase : public platform::ComObject<ICodingProcess> {
 public:
  // Makes the media logger over the logger and stamps the activity time.
  [[nodiscard]] HRESULT Init();

  HRESULT Start(HWND progressWindow) noexcept override;
  HRESULT Stop() noexcept override;
  HRESULT UpdateActivityTime() noexcept override;
  HRESULT GetResultFiles(std::vector<std::wstring>* files) noexcept override;

  // The last stamp of UpdateActivityTime.
  std::chrono::system_clock::time_point ActivityTime();

 protected:
  // startLine and stopLine are logged as Start and each stop begin; a null
  // stopLine logs nothing.
  CCodingProcessBase(ITeskLogger* logger, ITeskDBEncoderSetting* preset, ITeskDBRegisterJobInfo* job,
                     UINT readerOpenFlags, VolumeProbe volume, const wchar_t* startLine, const wchar_t* stopLine);
  // The derived process calls Stop in its own destructor, while what its
  // run uses is still there.
  ~CCodingProcessBase() override;

  // Prepares the run on Start's thread; E_ABORT once StopRequestedSince.
  [[nodiscard]] virtual HRESULT SetUp() = 0;
  // The run's own thread; its last message is WM_ENCODE_FINISHED.
  virtual void RunThread() = 0;

  unsigned StopRequests() const { return stopRequests_.load(); }
  // Set-up steps check it: a Stop that came after the start began.
  bool StopRequestedSince(unsigned stops) const { return stopRequests_.load() != stops; }
  void Post(UINT message, WPARAM wParam, LPARAM lParam) const;

  const CTeskLog log_;
  const platform::ComPtr<ITeskDBEncoderSetting> preset_;
  const platform::ComPtr<ITeskDBRegisterJobInfo> job_;
  const UINT readerOpenFlags_;
  const VolumeProbe volume_;
  platform::ComPtr<IRovaLogger> mediaLogger_;
  platform::Event stopEvent_{platform::Event::ResetMode::Manual};

  std::mutex resultLock_;
  std::vector<std::wstring> resultFiles_;

 private:
  // Ends the run and forgets the window; the caller holds control_.
  void StopLocked();

  const wchar_t* const startLine_;
  const wchar_t* const stopLine_;

  std::mutex control_;
  std::atomic<unsigned> stopRequests_{0};
  std::thread thread_;
  std::atomic<HWND> window_{nullptr};

  std::mutex activityLock_;
  std::chrono::system_clock::time_point activityTime_;
};
