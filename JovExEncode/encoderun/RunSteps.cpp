#include "JovExEncode/encoderun/RunSteps.h"

#include <cwctype>

#include "JovExEncode/codingprocess/ICodingProcess.h"
#include "RovaReader.h"
#include "common/log/UrlForLog.h"
#include "platform/win/Thread.h"

namespace {

constexpr DWORD kProgressRepeatMs = 1000;
constexpr INT64 kMegabyte = 0x100000;
// Up to 10 MB a file is cut at 95 % of its size, above it 5 MB short.
constexpr INT kSmallSplitMB = 11;
constexpr INT kLargeSplitMarginMB = 5;

bool SamePath(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

}  // namespace

HRESULT CSourceReaders::Open(const EncodeRunContext& run, const _SOURCE_INFO& source,
                             platform::ComPtr<IRovaFileReader>* reader) {
  if (reader_ && SamePath(path_, source.path)) {
    run.log.Info(L"file reader skip. because same file");
    *reader = reader_;
    return S_OK;
  }
  reader_ = nullptr;
  path_.clear();
  platform::ComPtr<IRovaFileReader> opened;
  HRESULT hr = CreateRovaFileReader(opened.ReleaseAndGetAddressOf(), run.mediaLogger);
  if (FAILED(hr)) {
    run.log.Warn(L"cannot create rova reader");
    return hr;
  }
  run.log.Info(L"file reader open : %s", PathForLog(source.path.c_str()).c_str());
  hr = opened->Open(source.path.c_str(), run.readerOpenFlags, nullptr, nullptr);
  if (FAILED(hr)) {
    run.log.Error(L"file reader open error");
    return hr;
  }
  reader_ = opened;
  path_ = source.path;
  *reader = opened;
  return S_OK;
}

void CRunProgress::Report(INT64 done, INT64 total) {
  // A run of no length has nothing to count: it stays at 0 until it ends.
  const INT64 progress = total > 0 ? std::clamp<INT64>(done * 1000 / total, 0, 1000) : 0;
  const DWORD now = platform::GetTickCount();
  if (progress == last_ && now - lastTime_ <= kProgressRepeatMs) return;
  last_ = progress;
  lastTime_ = now;
  run_.post(WM_ENCODE_PROGRESS, static_cast<WPARAM>(progress), 0);
}

HRESULT CheckSplitBySize(ITeskEncOpeartor* encodeOperator, INT splitSizeMB, const CTeskLog& log) {
  if (splitSizeMB < 1) return 1;
  const INT64 bytes = encodeOperator->GetCurrentOutputFileSize();
  const INT64 size = (bytes + kMegabyte - 1) / kMegabyte;
  // The limit in whole megabytes (10 MB splits at 9 MB, 100 MB at 95 MB),
  // checked against the bytes written: a size rounded up would reach a
  // 1 MB limit with the first byte, and 1 and 2 MB would split at every frame.
  const INT64 limitMB =
      splitSizeMB < kSmallSplitMB ? INT64{splitSizeMB} * 95 / 100 : INT64{splitSizeMB} - kLargeSplitMarginMB;
  const INT64 limit = limitMB > 0 ? limitMB * kMegabyte : INT64{splitSizeMB} * kMegabyte * 95 / 100;
  if (bytes < limit) return S_OK;
  log.Info(L"split output file, current file size : %dMB", static_cast<INT>(size));
  return encodeOperator->ResetForSplit();
}

HRESULT CheckSplitByDuration(ITeskEncOpeartor* encodeOperator, INT splitDurationSec, const CTeskLog& log) {
  if (splitDurationSec < 1) return 1;
  const auto timed = platform::QueryAs<ITeskEncOpeartor2>(encodeOperator);
  if (!timed) return 1;
  const UINT duration = timed->GetCurrentOutputDurationSec();
  if (duration < static_cast<UINT>(splitDurationSec)) return S_OK;
  log.Info(L"split output file, current duration sec : %dsec", static_cast<INT>(duration));
  return encodeOperator->ResetForSplit();
}
