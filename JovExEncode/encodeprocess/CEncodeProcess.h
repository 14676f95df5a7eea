#pragma once
// The run of one encode job: the job's sources are read and opened on the
// caller's thread, the engine's composite for the preset is set up, and the
// encode thread feeds the encode operator and reports to the progress
// window with WM_ENCODE_PROGRESS, WM_ENCODE_STATUS and WM_ENCODE_FINISHED.
//
// Threads: Start and Stop come from the dialog (Stop may also come from
// another thread while Start is still setting up: the start then ends as
// cancelled); the encode thread is the process's own. Start and Stop are
// serialised, the window handle and the stop requests are atomics, the
// activity time and the result files have locks of their own.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JovExEncode/encodeprocess/ICodingProcess.h"
#include "JovExEncode/encodersetup/PrepareEncoder.h"
#include "JovExEncode/encodesource/SourceFiles.h"
#include "RovaLogger.h"
#include "TeskDBEncoderSetting.h"
#include "TeskDBRegisterJobInfo.h"
#include "common/TeskLog.h"
#include "common/VolumeProbe.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

class CEncodeProcess final : public platform::ComObject<ICodingProcess> {
 public:
  CEncodeProcess(ITeskLogger* logger, ITeskDBEncoderSetting* preset, ITeskDBRegisterJobInfo* job, UINT readerOpenFlags,
                 VolumeProbe volume);
  ~CEncodeProcess() override;

  // Makes the media logger over logger and stamps the activity time.
  HRESULT Init();

  HRESULT Start(HWND progressWindow) override;
  HRESULT Stop() override;
  HRESULT UpdateActivityTime() override;
  HRESULT GetResultFiles(std::vector<std::wstring>* files) override;

  // The last stamp of UpdateActivityTime.
  std::chrono::system_clock::time_point ActivityTime();

 private:
  HRESULT SetUp();
  HRESULT PrepareSourceFile();
  // Ends the run and forgets the window; the caller holds control_.
  void StopLocked();
  // Set-up steps check it: a Stop that came after the start began.
  bool StopRequestedSince(unsigned stops) const { return stopRequests_.load() != stops; }

  void EncodeThread();
  HRESULT EncodeSources();
  void Post(UINT message, WPARAM wParam, LPARAM lParam) const;

  const CTeskLog log_;
  const platform::ComPtr<ITeskDBEncoderSetting> preset_;
  const platform::ComPtr<ITeskDBRegisterJobInfo> job_;
  const UINT readerOpenFlags_;
  const VolumeProbe volume_;
  platform::ComPtr<IRovaLogger> mediaLogger_;

  std::vector<EncodeEngineHolder> loadedEngines_;
  EncodeSourceList sources_;
  LoadedSourceFormats formats_;
  EncodeDestination destination_;

  std::mutex control_;
  std::atomic<unsigned> stopRequests_{0};
  platform::Event stopEvent_{platform::Event::ResetMode::Manual};
  std::thread encodeThread_;
  std::atomic<HWND> window_{nullptr};

  std::mutex activityLock_;
  std::chrono::system_clock::time_point activityTime_;

  std::mutex resultLock_;
  std::vector<std::wstring> resultFiles_;
};

// A new encode process for the job by the preset; readerOpenFlags go to
// every reader it opens, volume answers the output folder's free space.
// E_OUTOFMEMORY, or E_FAIL; nothing is handed out on failure.
HRESULT CreateEncodeProcess(ICodingProcess** out, ITeskLogger* logger, ITeskDBEncoderSetting* preset,
                            ITeskDBRegisterJobInfo* job, INT readerOpenFlags, VolumeProbe volume = VolumeProbe());
