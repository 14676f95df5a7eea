#pragma once
// A multiplexer for tests of encoders and operators: keeps every call and
// every unit pushed to it, in order, and answers what the test tells it.
// It follows the contract's visible rules: a video unit on an index other
// than 0 is dropped with S_FALSE, durations come from the first and last
// times per kind, each Open adds a result path ("out.bin", "out-0001.bin" ...).
// It answers ITeskMultiplexer3 and ITeskMultiplexer4 only when made to; its
// CloseWithProgress is recorded as "CloseWithProgress(<abort>)", Abandon as "Abandon".

#include <mutex>
#include <string>
#include <vector>

#include "TeskMultiplexer.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class RecordingMultiplexer final : public platform::ComObject<ITeskMultiplexer, ITeskMultiplexer3, ITeskMultiplexer4> {
 public:
  struct Faces {
    bool pictureTypes = false;       // ITeskMultiplexer3
    bool closeWithProgress = false;  // ITeskMultiplexer4
  };
  enum class Kind { Video, Audio };
  struct Unit {
    Kind kind;
    INT index;
    INT64 time;
    INT64 decodeTime;  // the presentation time unless pushed through ITeskMultiplexer3
    INT pictureType;   // TeskPicture_Unknown unless pushed through ITeskMultiplexer3
    std::vector<BYTE> data;
  };

  static platform::ComPtr<RecordingMultiplexer> Create();
  static platform::ComPtr<RecordingMultiplexer> Create(Faces faces);

  HRESULT Open(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) noexcept override;
  HRESULT SetVideoEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept override;
  HRESULT SetAudioEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept override;
  HRESULT Close() noexcept override;
  HRESULT Abandon() noexcept override;
  HRESULT ResetForSplit() noexcept override;
  HRESULT GetMuxErrorStatus() noexcept override;
  INT64 GetCurrentOutputFileSize() noexcept override;
  UINT GetCurrentOutputDurationSec() noexcept override;
  HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept override;
  INT64 GetResultOutputFileCount() noexcept override;
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept override;
  HRESULT SetVideoEsBuffer(INT index, INT64 presentationTime, INT64 decodeTime, INT pictureType, const BYTE* data,
                           UINT length) noexcept override;
  HRESULT CloseWithProgress(INT abort, TeskCloseProgressCallback callback, void* context) noexcept override;
  // The folder set with SetWorkFolder, or null and S_FALSE.
  HRESULT GetWorkFolderPath(const wchar_t** path) noexcept override;

  // What pushes answer from now on (S_OK at first), and the error status.
  void AnswerPushesWith(HRESULT result);
  void SetErrorStatus(HRESULT status);
  // What Close and CloseWithProgress answer (S_OK at first).
  void AnswerCloseWith(HRESULT result);
  void SetWorkFolder(std::wstring folder);

  std::vector<Unit> Units() const;
  // "Open", "Close", "CloseWithProgress(0)" and "ResetForSplit", in order.
  std::vector<std::string> Calls() const;
  // The encoders of the last Open (references held until the multiplexer ends).
  ITeskVideoEncoder* OpenedVideo() const;
  ITeskAudioEncoder* OpenedAudio() const;

 protected:
  void* FindInterface(REFIID iid) noexcept override;

 private:
  explicit RecordingMultiplexer(Faces faces) : faces_(faces) {}
  HRESULT Push(Unit unit, const BYTE* data, UINT length);
  HRESULT OpenLocked(ITeskVideoEncoder* video, ITeskAudioEncoder* audio);

  const Faces faces_;
  mutable std::mutex lock_;
  std::vector<Unit> units_;
  std::vector<std::string> calls_;
  std::vector<std::wstring> paths_;
  platform::ComPtr<ITeskVideoEncoder> video_;
  platform::ComPtr<ITeskAudioEncoder> audio_;
  HRESULT pushAnswer_ = S_OK;
  HRESULT errorStatus_ = S_OK;
  HRESULT closeAnswer_ = S_OK;
  std::wstring workFolder_;
  INT64 bytes_ = 0;
};
