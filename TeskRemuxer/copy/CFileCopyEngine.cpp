#include "TeskRemuxer/copy/CFileCopyEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/engines/OutputFileNaming.h"
#include "common/log/UrlForLog.h"
#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"

namespace {

constexpr std::size_t kBufferBytes = 65536;
constexpr ULONGLONG kDiskCheckPeriodMs = 10000;
constexpr UINT64 kLeastFreeBytes = 1ull << 30;
constexpr UINT64 kMebibyte = 1 << 20;
// How far ahead of the writes the output's space is reserved.
constexpr UINT64 kReserveAheadBytes = 8 << 20;

ssize_t ReadSome(int file, std::uint8_t* data, std::size_t bytes) {
  ssize_t got = 0;
  do {
    got = read(file, data, bytes);
  } while (got < 0 && errno == EINTR);
  return got;
}

// The bytes written; fewer than asked only on failure, with errno set.
std::size_t WriteAll(int file, const std::uint8_t* data, std::size_t bytes) {
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t put = write(file, data + done, bytes - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  return done;
}

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L'/');
  if (slash == std::wstring::npos) return L".";
  return slash == 0 ? L"/" : path.substr(0, slash);
}

}  // namespace

CFileCopyEngine::CFileCopyEngine(const RemuxEngineSettings& settings, const CopyEngineSystem& system)
    : CRemuxerEngine(settings.logger.Get(), system.clock),
      sourcePath_(settings.sourcePath),
      basePath_(settings.outputPath),
      firstSequence_(settings.sequence),
      overwrite_(settings.overwrite),
      volume_(system.volume),
      sequence_(settings.sequence) {}

HRESULT CFileCopyEngine::StartFileCopy(std::uint64_t begin, std::optional<std::uint64_t> end, std::size_t blockBytes) {
  Log().Info(L"start file copy");
  SendStatus(TeskRemuxerEngineStatus_RemuxStart);
  // Without O_NONBLOCK a FIFO would hold the run until a writer came.
  const int source = open(platform::WideToUtf8(sourcePath_).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (source < 0) {
    Log().Error(L"cannot open source file - error : %08x, path : %s", errno, PathForLog(sourcePath_.c_str()).c_str());
    return TESK_REMUX_E_OPEN_SOURCE;
  }
  struct stat info {};
  if (fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
    // A folder, FIFO or device has no size to copy up to.
    Log().Error(L"source is not a regular file - mode : %08x, path : %s", info.st_mode,
                PathForLog(sourcePath_.c_str()).c_str());
    close(source);
    return TESK_REMUX_E_OPEN_SOURCE;
  }
  sequence_ = firstSequence_;
  HRESULT hr = OpenNextOutputFile();
  if (SUCCEEDED(hr)) {
    const std::uint64_t last = end.value_or(static_cast<std::uint64_t>(info.st_size));
    if (lseek(source, static_cast<off_t>(begin), SEEK_SET) < 0) {
      Log().Error(L"cannot seek source file - error : %08x, position : %I64d", errno, static_cast<INT64>(begin));
      hr = TESK_REMUX_E_READ_SOURCE;
    } else {
      hr = CopyLoop(source, last > begin ? last - begin : 0, blockBytes);
    }
    const HRESULT closed = CloseOutputFile(SUCCEEDED(hr));
    if (SUCCEEDED(hr)) hr = closed;
    Log().Info(L"copy loop end");
    if (SUCCEEDED(hr)) SendStatus(TeskRemuxerEngineStatus_RemuxProgress, 1000);
  }
  close(source);
  return hr;
}

// The split rule looks at whole blocks: a block that would take the output
// past the threshold begins the next file. The bytes of the blocks the
// output surely takes from here on, the first (just admitted) and the whole
// ones after it that fit; at the end of them the rule is asked again.
std::uint64_t CFileCopyEngine::RunBeforeSplit(std::uint64_t inOutput, std::uint64_t remaining, std::uint64_t block,
                                              std::int64_t threshold) {
  if (threshold <= 0) return remaining;
  const std::uint64_t run = std::min(remaining, block);
  const auto limit = static_cast<std::uint64_t>(threshold);
  const std::uint64_t room = limit > inOutput + run ? limit - (inOutput + run) : 0;
  return run + std::min(remaining - run, room / block * block);
}

HRESULT CFileCopyEngine::CopyLoop(int source, std::uint64_t total, std::size_t blockBytes) {
  UINT64 remaining = total;
  UINT64 inOutput = 0;
  // What the output takes before the next split decision; 0 at a block
  // that has not been looked at.
  UINT64 runLeft = 0;
  INT64 reported = -1;
  ULONGLONG lastDiskCheck = Now();
  BeginLoop();
  Log().Info(L"copy loop begin");
  std::vector<std::uint8_t> buffer(kBufferBytes);
  // An empty source is copied as soon as its empty output exists.
  while (remaining > 0) {
    const Turn turn = NextTurn(L"StartFileCopy");
    if (turn == Turn::Break) return E_ABORT;
    if (turn == Turn::Paused) continue;

    // The pieces read and written keep the output's writes on whole 64 KiB
    // units of the file, however long a block is; the blocks decide the splits.
    const UINT64 block = std::min<UINT64>(remaining, blockBytes);
    const UINT64 aligned = kBufferBytes - inOutput % kBufferBytes;
    const auto wanted = static_cast<std::size_t>(std::min(runLeft == 0 ? block : runLeft, aligned));
    const ssize_t got = ReadSome(source, buffer.data(), wanted);
    if (got <= 0) {
      Log().Warn(L"source file read error, or reach end - ret : %d, read size : %d", got < 0 ? errno : 0,
                 static_cast<INT>(std::max<ssize_t>(got, 0)));
      return TESK_REMUX_E_READ_SOURCE;
    }
    const auto read = static_cast<std::size_t>(got);
    CountBytes(read);

    if (runLeft == 0) {
      const INT64 threshold = SplitThreshold();
      if (threshold > 0 && inOutput + block > static_cast<UINT64>(threshold)) {
        Log().Info(L"split output file, current file size : %I64dMB",
                   static_cast<INT64>((inOutput + block) / kMebibyte));
        ++sequence_;
        const HRESULT hr = OpenNextOutputFile();
        if (FAILED(hr)) return hr;
        inOutput = 0;
      }
      runLeft = RunBeforeSplit(inOutput, remaining, blockBytes, threshold);
    }

    ReserveOutputSpace(inOutput + read, inOutput + remaining);
    const std::size_t written = WriteAll(output_, buffer.data(), read);
    if (written != read) {
      const int error = errno;
      Log().Error(L"dest file write error - ret : %d, write size : %d, read size : %d, last error : %d", -1,
                  static_cast<INT>(written), static_cast<INT>(read), error);
      return platform::WriteFailureFromErrno(error, TESK_REMUX_E_DISK_FULL, TESK_REMUX_E_WRITE);
    }
    inOutput += written;
    remaining -= written;
    runLeft -= std::min<UINT64>(runLeft, written);
    const auto progress = static_cast<INT64>((total - remaining) * 1000 / total);
    if (progress > reported) {
      SendStatus(TeskRemuxerEngineStatus_RemuxProgress, static_cast<INT>(progress));
      reported = progress;
    }
    if (remaining == 0) break;

    if (Now() - lastDiskCheck > kDiskCheckPeriodMs) {
      const HRESULT hr = CheckFreeSpace();
      if (FAILED(hr)) return hr;
      lastDiskCheck = Now();
    }
  }
  return S_OK;
}

HRESULT CFileCopyEngine::OpenNextOutputFile() {
  HRESULT hr = CloseOutputFile(true);
  if (FAILED(hr)) return hr;
  hr = PrepareOutputFile(Log().Get(), basePath_.c_str(), overwrite_, sequence_, kRemuxOutputFileCodes, prepared_);
  if (FAILED(hr)) return hr;
  const int file =
      open(platform::WideToUtf8(prepared_.WritePath()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file < 0) {
    Log().Error(L"cannot create dest file - error : %08x, path : %s", errno, prepared_.Path().c_str());
    prepared_.Discard(Log().Get());
    return TESK_REMUX_E_CREATE_OUTPUT;
  }
  output_ = file;
  reservedEnd_ = 0;
  reserved_ = false;
  AddOutputFile(prepared_.Path());
  return S_OK;
}

// Space taken ahead of the writes lets the page cache write into blocks
// that already exist instead of reserving them page by page, which makes
// the copy about a fifth faster. It is kept off the file's size, and what
// the writes did not fill is given back when the file is closed. A file
// system that cannot reserve just takes the writes as they come.
void CFileCopyEngine::ReserveOutputSpace(std::uint64_t writeEnd, std::uint64_t limit) {
  if (writeEnd <= reservedEnd_) return;
  const std::uint64_t end = std::min(limit, reservedEnd_ + kReserveAheadBytes);
  if (fallocate(output_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(reservedEnd_),
                static_cast<off_t>(end - reservedEnd_)) == 0)
    reserved_ = true;
  reservedEnd_ = end;
}

bool CFileCopyEngine::TrimReservedSpace(int file) const {
  if (!reserved_) return true;
  // The file was written from its start on, so it ends at the offset.
  const off_t end = lseek(file, 0, SEEK_CUR);
  if (end < 0) return false;
  return static_cast<std::uint64_t>(end) >= reservedEnd_ || ftruncate(file, end) == 0;
}

HRESULT CFileCopyEngine::CloseOutputFile(bool finished) {
  if (output_ < 0) return S_OK;
  const int file = output_;
  output_ = -1;
  const bool trimmed = TrimReservedSpace(file);
  const int trimError = errno;
  const bool closed = close(file) == 0;
  if (trimmed && closed) {
    if (finished) return prepared_.Keep(Log().Get());
    prepared_.Discard(Log().Get());
    return S_OK;
  }
  prepared_.Discard(Log().Get());
  const int error = trimmed ? errno : trimError;
  Log().Error(L"dest file close error - last error : %d, path : %s", error,
              PathForLog(prepared_.Path().c_str()).c_str());
  return platform::WriteFailureFromErrno(error, TESK_REMUX_E_DISK_FULL, TESK_REMUX_E_WRITE);
}

HRESULT CFileCopyEngine::CheckFreeSpace() {
  const std::wstring folder = FolderOf(prepared_.Path());
  const std::string folderPath = platform::WideToUtf8(folder);
  struct stat info {};
  const int missing = stat(folderPath.c_str(), &info) != 0 ? errno : S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  if (missing != 0) {
    Log().Error(L"Target folder couldn't be found (err : %d) %s", missing, folder.c_str());
    return TESK_REMUX_E_WRITE;
  }
  const std::optional<std::uint64_t> available = volume_.AvailableBytes(std::filesystem::path(folderPath));
  if (available && *available < kLeastFreeBytes) {
    Log().Error(L"Not enough free disk space. - %s", folder.c_str());
    return TESK_REMUX_E_DISK_FULL;
  }
  return S_OK;
}
