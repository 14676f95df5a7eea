// The encode thread of CEncodeProcess: it runs the job's sources through
// the operator and ends the run, whatever happened, with the operator
// stopped and WM_ENCODE_FINISHED as the last message.
#include "JovExEncode/encodeprocess/CEncodeProcess.h"
#include "JovExEncode/encodeprocess/EncodeRunEnd.h"
#include "JovExEncode/encodersetup/OldOutputFiles.h"
#include "JovExEncode/encoderun/EncodeAudioOnly.h"
#include "JovExEncode/encoderun/EncodeVideo.h"
#include "platform/win/Thread.h"

void CEncodeProcess::RunThread() {
  platform::SetCurrentThreadName(L"EncodeThread");
  log_.Info(L"EncodeThread() start");
  OldOutputFiles oldFiles;
  oldFiles.MoveAside(outputPath_, overwrite_, log_);
  const HRESULT run = EncodeSources();
  std::vector<std::wstring> files;
  const HRESULT hr = EndEncodeRun(
      run, *destination_.encodeOperator.Get(), log_,
      [this](UINT message, WPARAM wParam, LPARAM lParam) { Post(message, wParam, lParam); }, files);
  oldFiles.Settle(SUCCEEDED(hr), log_);
  {
    const std::lock_guard guard(resultLock_);
    resultFiles_ = std::move(files);
  }
  log_.Info(L"EncOperator delete");
  destination_.encodeOperator = nullptr;
  log_.Info(L"PostMessage(WM_ENCODE_FINISHED, %08x)", static_cast<UINT>(hr));
  Post(WM_ENCODE_FINISHED, static_cast<WPARAM>(static_cast<UINT>(hr)), 0);
  log_.Info(L"EncodeThread() end");
}

HRESULT CEncodeProcess::EncodeSources() {
  EncodeRunContext run{log_,
                       mediaLogger_.Get(),
                       preset_.Get(),
                       sources_,
                       destination_,
                       readerOpenFlags_,
                       stopEvent_,
                       [this](UINT message, WPARAM wParam, LPARAM lParam) { Post(message, wParam, lParam); },
                       [this] { UpdateActivityTime(); }};
  // A started run without video always has a destination audio format.
  return destination_.video ? EncodeVideo(run) : EncodeAudioOnly(run);
}
