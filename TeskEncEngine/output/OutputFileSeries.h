#pragma once
// The files of one multiplexer's output: the path and overwrite mode it was
// made with, the file prepared next (numbered by the files before it) and
// the files written, whose paths stay valid while new ones come. The
// multiplexer serialises the calls.

#include <deque>
#include <mutex>
#include <string>

#include "TeskEncEngine/output/PreparedOutputFile.h"
#include "common/log/TeskLog.h"

// Counts the file at path among the files written. A file opened again
// under the same path is written anew: it stays one file of the output.
void AddWrittenFile(std::deque<std::wstring>& written, const std::wstring& path);
// The last file written, or the prepared one before any.
const wchar_t* CurrentOutputPath(const std::deque<std::wstring>& written, const PreparedOutputFile& prepared);
// E_INVALIDARG for an index outside the files written.
[[nodiscard]] HRESULT WrittenOutputPath(const std::deque<std::wstring>& written, INT index, const wchar_t** path);

class OutputFileSeries {
 public:
  // Logs initLine and the parameters, then prepares the first file:
  // TESK_E_INVALID_PARAMETER for an empty path, else PrepareOutputFile's
  // failure.
  [[nodiscard]] HRESULT Start(const CTeskLog& log, const wchar_t* initLine, const wchar_t* path, INT overwrite);
  // Prepares the file after the ones written.
  [[nodiscard]] HRESULT PrepareNext(ITeskLogger* logger);
  // Opens the prepared file, open(WritePath()), and counts it among the
  // files written. An open after that file was closed writes it anew, under
  // the same number.
  template <typename OpenFile>
  [[nodiscard]] HRESULT OpenPrepared(ITeskLogger* logger, OpenFile&& open) {
    if (const HRESULT renewed = prepared_.Renew(logger); FAILED(renewed)) return renewed;
    if (const HRESULT opened = open(prepared_.WritePath()); FAILED(opened)) return opened;
    AddPrepared();
    return S_OK;
  }

  PreparedOutputFile& Prepared() { return prepared_; }
  const PreparedOutputFile& Prepared() const { return prepared_; }
  // The prepared file is opened: it counts among the files written.
  void AddPrepared() { AddWrittenFile(written_, prepared_.Path()); }

  const wchar_t* CurrentPath() const { return CurrentOutputPath(written_, prepared_); }
  INT64 WrittenCount() const { return static_cast<INT64>(written_.size()); }
  [[nodiscard]] HRESULT WrittenPath(INT index, const wchar_t** path) const {
    return WrittenOutputPath(written_, index, path);
  }

  // The multiplexer's queries of its files, each taken under lock, the lock
  // the multiplexer serialises its calls with. E_POINTER for a null out; a
  // failure to take the lock is answered (the count: 0).
  [[nodiscard]] HRESULT CurrentPathUnder(std::mutex& lock, const wchar_t** path) const noexcept;
  INT64 WrittenCountUnder(std::mutex& lock) const noexcept;
  [[nodiscard]] HRESULT WrittenPathUnder(std::mutex& lock, INT index, const wchar_t** path) const noexcept;

 private:
  std::wstring basePath_;
  INT overwrite_ = 0;
  PreparedOutputFile prepared_;
  std::deque<std::wstring> written_;
};
