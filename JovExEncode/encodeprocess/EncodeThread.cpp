// The encode thread of CEncodeProcess: it runs the job's sources through
// the operator, stops the operator whatever happened, and ends with the
// status and WM_ENCODE_FINISHED.
#include "JovExEncode/encodeprocess/CEncodeProcess.h"
#include "platform/win/Thread.h"

void CEncodeProcess::EncodeThread() {
  platform::SetCurrentThreadName(L"EncodeThread");
  log_.Info(L"EncodeThread() start");
  HRESULT hr = EncodeSources();

  ITeskEncOpeartor* encodeOperator = destination_.encodeOperator.Get();
  log_.Info(L"CEncOperator::StopEncode() begin");
  const HRESULT stopped = encodeOperator->StopEncode();
  log_.Info(L"CEncOperator::StopEncode() end");
  // A file that cannot be finished fails a run that went well.
  if (SUCCEEDED(hr) && FAILED(stopped)) hr = stopped;

  WPARAM status = EncodeStatus_Finished;
  LPARAM detail = 0;
  if (hr == E_ABORT) {
    log_.Info(L"encode cancelled");
    status = EncodeStatus_Cancelled;
    detail = E_ABORT;
  } else if (FAILED(hr)) {
    log_.Error(L"encode error : %08x", static_cast<UINT>(hr));
    status = EncodeStatus_Error;
    detail = hr;
  } else {
    Post(WM_ENCODE_PROGRESS, 1000, 0);
    log_.Info(L"encode finished");
    const std::lock_guard guard(resultLock_);
    const INT64 count = encodeOperator->GetResultOutputFileCount();
    for (INT i = 0; i < count; ++i) {
      const wchar_t* path = nullptr;
      if (FAILED(encodeOperator->GetResultOutputFilePath(i, &path)) || !path) continue;
      log_.Info(L"result file : %s", path);
      resultFiles_.emplace_back(path);
    }
  }
  Post(WM_ENCODE_STATUS, status, detail);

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
