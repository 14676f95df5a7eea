#include "JovExEncode/encodeprocess/EncodeRunEnd.h"

#include "JovExEncode/codingprocess/ICodingProcess.h"
#include "common/files/FileAccess.h"
#include "common/log/UrlForLog.h"
#include "platform/com/ComPtr.h"

namespace {

// The files a split finished before the run failed go with the one it
// abandoned: a job that did not end well leaves no output. The last file,
// the one the run was writing, is left alone: its multiplexer removed what
// it wrote, and what its name holds now, if anything, is an old file the job
// was to replace.
void RemoveRunOutputs(ITeskEncOpeartor& encodeOperator, const CTeskLog& log) {
  const INT64 count = encodeOperator.GetResultOutputFileCount();
  for (INT i = 0; i + 1 < count; ++i) {
    const wchar_t* path = nullptr;
    if (FAILED(encodeOperator.GetResultOutputFilePath(i, &path)) || !path) continue;
    if (RemoveFile(path) == 0) log.Info(L"unfinished output removed : %s", PathForLog(path).c_str());
  }
}

}  // namespace

HRESULT EndEncodeRun(HRESULT runResult, ITeskEncOpeartor& encodeOperator, const CTeskLog& log, const EncodePost& post,
                     std::vector<std::wstring>& resultFiles) {
  HRESULT hr = runResult;
  const auto aborting = platform::QueryAs<ITeskEncOpeartor4>(&encodeOperator);
  HRESULT stopped = S_OK;
  if (FAILED(hr) && aborting) {
    log.Info(L"CEncOperator::AbortEncode() begin");
    (void)aborting->AbortEncode();  // answers the run's own failure, which hr holds
    log.Info(L"CEncOperator::AbortEncode() end");
  } else {
    log.Info(L"CEncOperator::StopEncode() begin");
    stopped = encodeOperator.StopEncode();
    log.Info(L"CEncOperator::StopEncode() end");
  }
  // A file that cannot be finished fails a run that went well.
  if (SUCCEEDED(hr) && FAILED(stopped)) hr = stopped;
  if (FAILED(hr)) RemoveRunOutputs(encodeOperator, log);

  if (hr == E_ABORT) {
    log.Info(L"encode cancelled");
    post(WM_ENCODE_STATUS, EncodeStatus_Cancelled, E_ABORT);
  } else if (FAILED(hr)) {
    log.Error(L"encode error : %08x", static_cast<UINT>(hr));
    post(WM_ENCODE_STATUS, EncodeStatus_Error, hr);
  } else {
    post(WM_ENCODE_PROGRESS, 1000, 0);
    log.Info(L"encode finished");
    const INT64 count = encodeOperator.GetResultOutputFileCount();
    for (INT i = 0; i < count; ++i) {
      const wchar_t* path = nullptr;
      if (FAILED(encodeOperator.GetResultOutputFilePath(i, &path)) || !path) continue;
      log.Info(L"result file : %s", PathForLog(path).c_str());
      resultFiles.emplace_back(path);
    }
    post(WM_ENCODE_STATUS, EncodeStatus_Finished, 0);
  }
  return hr;
}
