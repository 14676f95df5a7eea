#include "common/engines/PreparedOutputFile.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "common/log/UrlForLog.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

// ".<name>.part-<random>" beside the file; the writer creates it.
std::wstring HiddenNameBeside(const std::wstring& path) {
  const std::size_t nameStart = path.find_last_of(L'/') + 1;
  // Short enough that a name near the length limit still fits.
  const std::wstring name = path.substr(nameStart, 200);
  std::random_device random;
  return platform::FormatWide(L"%s.%s.part-%08x", path.substr(0, nameStart).c_str(), name.c_str(), random());
}

void RemoveQuietly(ITeskLogger* logger, const std::wstring& path) {
  if (unlink(platform::WideToUtf8(path).c_str()) != 0 && errno != ENOENT && logger)
    logger->ErrorLog(L"file couldn't be deleted. %s", PathForLog(path.c_str()).c_str());
}

}  // namespace

PreparedOutputFile::PreparedOutputFile(PreparedOutputFile&& other) noexcept
    : codes_(other.codes_),
      basePath_(std::move(other.basePath_)),
      overwrite_(other.overwrite_),
      fileNumber_(other.fileNumber_),
      path_(std::move(other.path_)),
      writing_(std::exchange(other.writing_, {})),
      nameTaken_(std::exchange(other.nameTaken_, false)) {}

PreparedOutputFile& PreparedOutputFile::operator=(PreparedOutputFile&& other) noexcept {
  if (this == &other) return *this;
  Discard(nullptr);
  codes_ = other.codes_;
  basePath_ = std::move(other.basePath_);
  overwrite_ = other.overwrite_;
  fileNumber_ = other.fileNumber_;
  path_ = std::move(other.path_);
  writing_ = std::exchange(other.writing_, {});
  nameTaken_ = std::exchange(other.nameTaken_, false);
  return *this;
}

PreparedOutputFile::~PreparedOutputFile() { Discard(nullptr); }

HRESULT PreparedOutputFile::Keep(ITeskLogger* logger) {
  if (writing_.empty()) return S_OK;
  if (rename(platform::WideToUtf8(writing_).c_str(), platform::WideToUtf8(path_).c_str()) != 0) {
    if (logger)
      logger->ErrorLog(L"output file couldn't be named. err : %d, %s", errno, PathForLog(path_.c_str()).c_str());
    Discard(logger);
    return codes_.nameFile;
  }
  writing_.clear();
  nameTaken_ = false;
  return S_OK;
}

void PreparedOutputFile::Discard(ITeskLogger* logger) {
  if (writing_.empty()) return;
  RemoveQuietly(logger, writing_);
  if (nameTaken_) RemoveQuietly(logger, path_);
  writing_.clear();
  nameTaken_ = false;
}

HRESULT PreparedOutputFile::Renew(ITeskLogger* logger) {
  if (!writing_.empty()) return S_OK;
  const std::wstring base = basePath_;
  return PrepareOutputFile(logger, base.c_str(), overwrite_, fileNumber_, codes_, *this);
}

HRESULT PrepareOutputFile(ITeskLogger* logger, const wchar_t* path, INT overwrite, INT fileNumber,
                          const OutputFileCodes& codes, PreparedOutputFile& out) {
  if (!CheckOutputPathArguments(logger, path, fileNumber)) return codes.invalidParameter;
  HRESULT hr = EnsureOutputFolder(logger, path, codes);
  if (FAILED(hr)) return hr;
  std::wstring name;
  hr = MakeOutputFilePath(logger, path, overwrite, fileNumber, codes, name);
  if (FAILED(hr)) return hr;
  PreparedOutputFile prepared;
  struct stat info {};
  if (overwrite && (lstat(platform::WideToUtf8(name).c_str(), &info) == 0 || errno != ENOENT) &&
      !IsRegularOutputFile(logger, name.c_str()))
    return codes.notRegularFile;
  prepared.codes_ = codes;
  prepared.basePath_ = path;
  prepared.overwrite_ = overwrite;
  prepared.fileNumber_ = fileNumber;
  prepared.writing_ = HiddenNameBeside(name);
  prepared.path_ = std::move(name);
  prepared.nameTaken_ = !overwrite;
  if (logger) logger->InfoLog(L"output path : %s", PathForLog(prepared.path_.c_str()).c_str());
  out = std::move(prepared);
  return S_OK;
}
