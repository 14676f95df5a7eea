#pragma once
// The engine's encode operator (TeskEncOperator.h). The members the feeding
// thread and a stopping thread may both reach (the source stream and the
// encoders) are guarded by one lock, taken only to copy or drop them; the
// encode thread works on its own references.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "TeskEncEngine/stream/PollingClock.h"
#include "TeskEncOperator.h"
#include "TeskSourceStream.h"
#include "common/files/VolumeProbe.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

// What the operator reads the time and the free space from; tests replace both.
struct EncOperatorEnvironment {
  std::shared_ptr<PollingClock> clock;
  VolumeProbe volumes = VolumeProbe();
};

class CEncOperator final : public platform::ComObject<ITeskEncOpeartor, ITeskEncOpeartor2, ITeskEncOpeartor3,
                                                      ITeskEncOpeartor4, ITeskEncOpeartor5> {
 public:
  CEncOperator(ITeskLogger* logger, ITeskSourceStream* stream, ITeskVideoEncoder* video, ITeskAudioEncoder* audio,
               ITeskMultiplexer* multiplexer, EncOperatorEnvironment environment);
  ~CEncOperator() override;

  HRESULT StartEncode() noexcept override;
  HRESULT SetVideoFrame(IRovaVideoFrame* frame, INT flags) noexcept override;
  HRESULT SetAudioBuffer(const BYTE* data, UINT length, INT flags) noexcept override;
  HRESULT StopEncode() noexcept override try { return EndRun(false); } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT ResetForSplit() noexcept override;
  HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept override;
  INT64 GetCurrentOutputFileSize() noexcept override;
  INT64 GetResultOutputFileCount() noexcept override;
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept override;
  UINT GetCurrentOutputDurationSec() noexcept override;
  INT64 EstimateOutputBytes(INT frames) noexcept override;
  HRESULT AbortEncode() noexcept override try { return EndRun(true); } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT StopEncodeWithProgress(TeskCloseProgressCallback callback, void* context) noexcept override;

 private:
  struct Parts {
    platform::ComPtr<ITeskSourceStream> stream;
    platform::ComPtr<ITeskVideoEncoder> video;
    platform::ComPtr<ITeskAudioEncoder> audio;
  };

  Parts CurrentParts();
  [[nodiscard]] HRESULT StartEncodeThread();
  // Sets the stop event and waits for the encode thread, if one runs.
  void JoinEncodeThread();
  [[nodiscard]] HRESULT EndRun(bool abort);
  // While a stopped run drains the frames queued at the stop, tells the
  // progress callback (if one is set) how far it has come.
  void ReportDrain(ITeskSourceStream* stream);
  // The run's failure, else what finishing its file returned.
  [[nodiscard]] HRESULT RunResult() const;
  // The encode thread.
  void Encode(Parts parts);
  // Records the run's first failure and hands it to the source stream.
  void Fail(ITeskSourceStream* stream, HRESULT failure);

  const platform::ComPtr<ITeskLogger> logger_;
  const platform::ComPtr<ITeskMultiplexer> multiplexer_;
  const EncOperatorEnvironment environment_;

  std::mutex partsLock_;
  Parts parts_;

  std::thread thread_;
  std::unique_ptr<platform::Event> stop_;
  std::unique_ptr<platform::Event> abort_;
  std::atomic<HRESULT> errorStatus_{S_OK};
  std::atomic<HRESULT> closeResult_{S_OK};
  std::atomic<bool> running_{false};
  // Set by the feeding thread, read by the encode thread: under partsLock_.
  TeskCloseProgressCallback progress_ = nullptr;
  void* progressContext_ = nullptr;
};

// Makes the operator over the job's parts (either encoder may be null); the
// environment defaults to the system's clock and volumes.
[[nodiscard]] HRESULT CreateEncOperator(ITeskEncOpeartor** out, ITeskLogger* logger, ITeskSourceStream* stream,
                                        ITeskVideoEncoder* video, ITeskAudioEncoder* audio,
                                        ITeskMultiplexer* multiplexer,
                                        EncOperatorEnvironment environment = EncOperatorEnvironment());
