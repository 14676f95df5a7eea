/*
 * Numbers, prepares and lists the output files of one multiplexer. Start keeps the path and mode,
 * and PrepareNext uses them again for each later file. The queries ending in Under take the
 * caller's mutex, so they must not be called while it is already held.
 */
#include "TeskEncEngine/output/OutputFileSeries.h"

#include "TeskEncodeResult.h"
#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"

HRESULT OutputFileSeries::Start(const CTeskLog& log, const wchar_t* initLine, const wchar_t* path, INT overwrite) {
  log.Info(L"%s", initLine);
  log.Info(L"param - output path : %s, overwrite : %d", PathForLog(path ? path : L"").c_str(), overwrite);
  if (!path || *path == L'\0') return TESK_E_INVALID_PARAMETER;
  basePath_ = path;
  overwrite_ = overwrite;
  return PrepareNext(log.Get());
}

HRESULT OutputFileSeries::PrepareNext(ITeskLogger* logger) {
  // The count of files written is the next number: 0 for the first file, 2 after two files.
  return PrepareOutputFile(logger, basePath_.c_str(), overwrite_, static_cast<INT>(written_.size()), prepared_);
}

HRESULT OutputFileSeries::CurrentPathUnder(std::mutex& lock, const wchar_t** path) const noexcept try {
  if (!path) return E_POINTER;
  const std::lock_guard guard(lock);
  *path = CurrentPath();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT64 OutputFileSeries::WrittenCountUnder(std::mutex& lock) const noexcept try {
  const std::lock_guard guard(lock);
  return WrittenCount();
} catch (...) {
  return 0;
}

HRESULT OutputFileSeries::WrittenPathUnder(std::mutex& lock, INT index, const wchar_t** path) const noexcept try {
  if (!path) return E_POINTER;
  const std::lock_guard guard(lock);
  // The pointer is used after the lock is released; that works because push_back on a deque does
  // not move the strings already in it.
  return WrittenPath(index, path);
} catch (...) {
  return platform::ResultOfCurrentException();
}

void AddWrittenFile(std::deque<std::wstring>& written, const std::wstring& path) {
  // Only the last entry is compared, as a file opened again is the latest one.
  if (written.empty() || written.back() != path) written.push_back(path);
}

const wchar_t* CurrentOutputPath(const std::deque<std::wstring>& written, const PreparedOutputFile& prepared) {
  return written.empty() ? prepared.Path().c_str() : written.back().c_str();
}

HRESULT WrittenOutputPath(const std::deque<std::wstring>& written, INT index, const wchar_t** path) {
  if (index < 0 || static_cast<std::size_t>(index) >= written.size()) return E_INVALIDARG;
  *path = written[static_cast<std::size_t>(index)].c_str();
  return S_OK;
}
