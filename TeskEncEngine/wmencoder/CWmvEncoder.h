#pragma once
// The Windows Media composite encoder and its own multiplexer: every call
// of either interface is a command run on the encoder's command thread,
// which alone touches the writer, its profile, the stream encoders and the
// output names. Open and the two pushes of the multiplexer interface are
// not used (E_NOTIMPL): the stream encoders write into the writer.
// Close reports what finishing the file met.
// Threads: any thread may call; calls are served one at a time.

#include <memory>

#include "TeskEncEngine/wmencoder/CWmvCommandInvoker.h"
#include "TeskMultiplexer.h"
#include "TeskWmvEncoder.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComObject.h"

struct WmvEncodeState;

class CWmvEncoder final : public platform::ComObject<ITeskWmvEncoder, ITeskMultiplexer> {
 public:
  // Starts the command thread and makes the source stream; E_FAIL when the
  // thread cannot start.
  [[nodiscard]] static HRESULT CreateInstance(ITeskWmvEncoder** out);
  CWmvEncoder();
  ~CWmvEncoder();

  HRESULT SetLogger(ITeskLogger* logger) noexcept override;
  HRESULT SetVideoEncodeParam(IRovaVideoInfo* format, const TeskWmvEncodeParam* param) noexcept override;
  HRESULT SetAudioEncodeParam(IRovaAudioInfo* format, const TeskWmaEncodeParam* param) noexcept override;
  HRESULT SetContainerParam(const wchar_t* path, INT overwrite, const TeskWmvContainerParam* param) noexcept override;
  HRESULT PrepareEncode(ITeskEncOpeartor** out) noexcept override;

  HRESULT Open(ITeskVideoEncoder*, ITeskAudioEncoder*) noexcept override { return E_NOTIMPL; }
  HRESULT SetVideoEsBuffer(INT, INT64, const BYTE*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT SetAudioEsBuffer(INT, INT64, const BYTE*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT Close() noexcept override;
  HRESULT Abandon() noexcept override;
  HRESULT ResetForSplit() noexcept override;
  HRESULT GetMuxErrorStatus() noexcept override;
  INT64 GetCurrentOutputFileSize() noexcept override;
  UINT GetCurrentOutputDurationSec() noexcept override;
  HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept override;
  INT64 GetResultOutputFileCount() noexcept override;
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept override;

 protected:
  // Only the encoder's own interface is handed out by QueryInterface.
  void* FindInterface(REFIID iid) noexcept override;

 private:
  [[nodiscard]] HRESULT Init();
  template <typename Work>
  [[nodiscard]] HRESULT Run(Work work);

  CTeskLog dumpLog_;
  std::unique_ptr<WmvEncodeState> state_;
  std::shared_ptr<CWmvCommandInvoker> invoker_;
};
