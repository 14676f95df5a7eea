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

  HRESULT SetLogger(ITeskLogger* logger) override;
  HRESULT SetVideoEncodeParam(IRovaVideoInfo* format, const TeskWmvEncodeParam* param) override;
  HRESULT SetAudioEncodeParam(IRovaAudioInfo* format, const TeskWmaEncodeParam* param) override;
  HRESULT SetContainerParam(const wchar_t* path, INT overwrite, const TeskWmvContainerParam* param) override;
  HRESULT PrepareEncode(ITeskEncOpeartor** out) override;

  HRESULT Open(ITeskVideoEncoder*, ITeskAudioEncoder*) override { return E_NOTIMPL; }
  HRESULT SetVideoEsBuffer(INT, INT64, const BYTE*, UINT) override { return E_NOTIMPL; }
  HRESULT SetAudioEsBuffer(INT, INT64, const BYTE*, UINT) override { return E_NOTIMPL; }
  HRESULT Close() override;
  HRESULT Abandon() override;
  HRESULT ResetForSplit() override;
  HRESULT GetMuxErrorStatus() override;
  INT64 GetCurrentOutputFileSize() override;
  UINT GetCurrentOutputDurationSec() override;
  HRESULT GetCurrentOutputFilePath(const wchar_t** path) override;
  INT64 GetResultOutputFileCount() override;
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) override;

 protected:
  // Only the encoder's own interface is handed out by QueryInterface.
  void* FindInterface(REFIID iid) override;

 private:
  [[nodiscard]] HRESULT Init();
  template <typename Work>
  [[nodiscard]] HRESULT Run(Work work);

  CTeskLog dumpLog_;
  std::unique_ptr<WmvEncodeState> state_;
  std::shared_ptr<CWmvCommandInvoker> invoker_;
};
