// The encode thread of CEncodeProcess: it runs the job's sources through
// the operator and ends the run, whatever happened, with the operator
// stopped and WM_ENCODE_FINISHED as the last message.
#include "JovExEncode/encodeprocess/CEncodeProcess.h"
#include "JovExEncode/encodeprocess/EncodeRunEnd.h"
#include "platform/win/Thread.h"

void CEncodeProcess::EncodeThread() {
  platform::SetCurrentThreadName(L"EncodeThread");
  log_.Info(L"EncodeThread() start");
  const HRESULT run = EncodeSources();
  std::vector<std::wstring> files;
  const HRESULT hr = EndEncodeRun(
      run, *destination_.encodeOperator.Get(), log_,
      [this](UINT message, WPARAM wParam, LPARAM lParam) { Post(message, wParam, lParam); }, files);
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
  if (const HRESULT started = destination_.encodeOperator->StartEncode(); FAILED(started)) {
    log_.Error(L"m_pEncOperator->StartEncode() error");
    return started;
  }
  Post(WM_ENCODE_STATUS, EncodeStatus_Encoding, 0);
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    UpdateActivityTime();
    if (stopEvent_.Wait(0) == WAIT_OBJECT_0) return E_ABORT;
    // Reading and feeding a source's section is not built yet: a run that
    // reaches a section fails rather than finish an empty file.
    log_.Error(L"encode of source %d is not available in this build", static_cast<INT>(i));
    return E_NOTIMPL;
  }
  return S_OK;
}
