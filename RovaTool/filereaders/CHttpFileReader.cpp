/*
 * Serves positioned reads of a web resource from a single cached block that is filled by HTTP
 * range requests. Open sends a HEAD request to learn the length and time, then creates the block;
 * Read copies out of the block and calls FetchData whenever the current position lies outside it.
 * SetFilePosition sends nothing: it moves the position and, on entering another block, empties the
 * cache and notes where the next fetch should begin. One curl handle serves all requests, so the
 * interface methods hold lock_ for their whole length and the private helpers count on that.
 */
#include "RovaTool/filereaders/CHttpFileReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "RovaTool/filereaders/FilePositionMove.h"
#include "RovaTool/filereaders/HttpRangeReply.h"
#include "RovaTool/records/CRovaBuffer.h"
#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"

namespace {

constexpr int kFetchAttempts = 3;
constexpr long kMaxRedirects = 10;
constexpr long kHttpPartialContent = 206;
constexpr long kHttpRangeNotSatisfiable = 416;
// Passed to MovedFilePosition as its limit: from here start + kBlockSize - 1 comes to INT64_MAX -
// 1, so the end of a range still fits.
constexpr INT64 kLastPosition = INT64_MAX - CHttpFileReader::kBlockSize;

// libcurl's global set-up is not thread-safe and belongs to the process:
// done once, on first use, and undone when the library unloads.
CURLcode GlobalCurlSetUp() {
  struct Global {
    CURLcode result = curl_global_init(CURL_GLOBAL_ALL);
    ~Global() {
      if (result == CURLE_OK) curl_global_cleanup();
    }
  };
  // C++ initialises a local static once even when threads race here; a failed set-up is remembered
  // and given to every later caller.
  static const Global global;
  return global.result;
}

std::wstring CurlText(CURLcode code) { return platform::Utf8ToWide(curl_easy_strerror(code)); }

// Looks in the last response of a redirect chain (request -1), since the earlier ones only point
// elsewhere. The string belongs to the curl handle, so it must not be kept beyond the transfer;
// null means that the header is absent.
const char* HeaderValue(CURL* curl, const char* name) {
  curl_header* header = nullptr;
  return curl_easy_header(curl, name, 0, CURLH_HEADER, -1, &header) == CURLHE_OK ? header->value : nullptr;
}

// Where one range request writes: never past the end of the block, and
// only a reply that carries the identity bytes of the range asked for.
struct BlockWriter {
  CURL* curl;
  INT64 start;
  INT64 knownSize;
  BYTE* data;
  INT room;
  INT written;
  bool checked;
  const wchar_t* refusal;
};

// Checks the reply once, before its first byte is taken.
[[nodiscard]] bool TakeReply(BlockWriter& writer) {
  if (writer.checked) return !writer.refusal;
  writer.checked = true;
  long status = 0;
  curl_easy_getinfo(writer.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != kHttpPartialContent) {
    writer.refusal = L"the reply is no partial content";
  } else {
    writer.refusal = RangeReplyRefusal(HeaderValue(writer.curl, "Content-Range"),
                                       HeaderValue(writer.curl, "Content-Encoding"), writer.start, writer.knownSize);
  }
  return !writer.refusal;
}

// Returning fewer bytes than were offered makes libcurl abort the transfer with CURLE_WRITE_ERROR,
// which is how a refusal stops the download.
size_t WriteToBlock(char* bytes, size_t size, size_t count, void* context) {
  auto& writer = *static_cast<BlockWriter*>(context);
  const size_t total = size * count;
  if (!TakeReply(writer)) return 0;
  // The comparison is made in size_t before any narrowing, and the chunk is refused whole: with
  // 100 bytes of room, a piece of 101 copies nothing.
  if (total > static_cast<size_t>(writer.room)) {
    writer.refusal = L"the reply carries more bytes than asked";
    return 0;
  }
  std::memcpy(writer.data + writer.written, bytes, total);
  writer.written += static_cast<INT>(total);
  writer.room -= static_cast<INT>(total);
  return total;
}

}  // namespace

HRESULT CHttpFileReader::Create(IRovaGenericFileReader** out, IRovaLogger* logger) {
  return platform::CreateComObject<CHttpFileReader>(
      out,
      [](CHttpFileReader& reader) {
        const CURLcode result = GlobalCurlSetUp();
        if (result == CURLE_OK) return S_OK;
        reader.log_.Error(L"curl_global_init failed. ret : %d", static_cast<int>(result));
        return E_FAIL;
      },
      logger);
}

CHttpFileReader::CHttpFileReader(IRovaLogger* logger) : log_(logger) { log_.Info(L"create http file reader"); }

CHttpFileReader::~CHttpFileReader() { CloseTransfer(); }

HRESULT CHttpFileReader::Open(const wchar_t* url) noexcept {
  return platform::GuardResult([&] {
    CAutoLock lock(&lock_);
    CloseTransfer();
    url_ = platform::WideToUtf8(url ? url : L"");
    log_.Info(L"open url : %s", UrlForLog(url_).c_str());
    settings_ = HttpTransferSettings::Current();

    curl_.reset(curl_easy_init());
    if (!curl_) {
      log_.Error(L"curl_easy_init failed");
      url_.clear();
      return E_FAIL;
    }
    const HRESULT hr = ReadHead();
    if (FAILED(hr)) {
      CloseTransfer();
      return hr;
    }
    // Drops the HEAD options, such as CURLOPT_NOBODY, but keeps the live connection for the range
    // requests. FetchData sets the common options again.
    curl_easy_reset(curl_.get());
    log_.Info(L"http open succeeded. file size : %I64d", size_);

    const HRESULT created = CRovaBuffer::Create(block_.ReleaseAndGetAddressOf(), kBlockSize, 16, log_.Get());
    if (FAILED(created)) return created;
    EmptyBlock();
    return S_OK;
  });
}

HRESULT CHttpFileReader::ReadHead() {
  SetTransferOptions();
  curl_easy_setopt(curl_.get(), CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl_.get(), CURLOPT_FILETIME, 1L);
  if (Perform() != CURLE_OK) return ROVA_E_HTTP_TRANSFER_FAILED;

  curl_off_t length = -1;
  const CURLcode sized = curl_easy_getinfo(curl_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (sized != CURLE_OK) {
    log_.Error(L"cannot get file size(%d) : %s", static_cast<int>(sized), CurlText(sized).c_str());
    return E_FAIL;
  }
  // -1 stands for a length the server did not give; Read then goes on until a fetch brings
  // nothing.
  size_ = length < 0 ? -1 : length;

  ReadLastModifiedTime();
  return S_OK;
}

// A missing or unusable time leaves the reader without one; the open goes on.
void CHttpFileReader::ReadLastModifiedTime() {
  curl_off_t fileTime = -1;
  const CURLcode timed = curl_easy_getinfo(curl_.get(), CURLINFO_FILETIME_T, &fileTime);
  if (timed != CURLE_OK) {
    log_.Error(L"cannot get file time(%d) : %s", static_cast<int>(timed), CurlText(timed).c_str());
    return;
  }
  if (fileTime < 0) {
    log_.Error(L"get file time. but value is invalid");
    return;
  }
  log_.Info(L"get file time : %I64d (unix time)", static_cast<INT64>(fileTime));
  const std::time_t seconds = static_cast<std::time_t>(fileTime);
  std::tm utc{};
  if (!gmtime_r(&seconds, &utc)) return;
  // Broken down as UTC with no milliseconds; the native and share readers break theirs down as
  // local time.
  lastModified_ = platform::ToSystemTime(utc, 0);
  log_.Info(L"last modified time : %04d/%02d/%02d %02d:%02d:%02d", lastModified_->wYear, lastModified_->wMonth,
            lastModified_->wDay, lastModified_->wHour, lastModified_->wMinute, lastModified_->wSecond);
}

// Options of every request: HTTP and HTTPS only, TLS peers and host names
// verified, bounded redirects that never leave HTTPS for HTTP, time limits.
void CHttpFileReader::SetTransferOptions() {
  CURL* curl = curl_.get();
  curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // A status of 400 or above then fails the transfer instead of delivering the error page as data.
  // FetchData relies on this to recognise a 416.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // The protocol lists allow both schemes at each hop, so only this callback can see a step from
  // one to the other.
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &RefuseDowngrade);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, this);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings_.connectTimeoutSeconds));
  // Gives up once the rate stays under the limit for that many seconds; CURLOPT_TIMEOUT below
  // bounds the whole request even when bytes keep coming.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(settings_.lowSpeedBytesPerSecond));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings_.lowSpeedSeconds));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(settings_.requestSeconds));
}

CURLcode CHttpFileReader::Perform() {
  // Each attempt starts its own chain at url_, so what the last one saw must not count.
  chainSecure_ = downgradeRefused_ = false;
  const CURLcode performed = curl_easy_perform(curl_.get());
  if (downgradeRefused_) log_.Error(L"redirect from HTTPS to HTTP refused");
  if (performed != CURLE_OK)
    log_.Error(L"curl_easy_perform failed(%d) : %s", static_cast<int>(performed), CurlText(performed).c_str());
  return performed;
}

// Runs before every request of a redirect chain is sent: once the chain has
// reached HTTPS, an HTTP hop would hand the rest of it to anyone on the way.
int CHttpFileReader::RefuseDowngrade(void* self, char*, char*, int, int) {
  auto& reader = *static_cast<CHttpFileReader*>(self);
  const char* url = nullptr;
  curl_easy_getinfo(reader.curl_.get(), CURLINFO_EFFECTIVE_URL, &url);
  const bool secure = url && curl_strnequal(url, "https://", 8);
  // A hop from http to https passes and marks the chain; a later http hop is then aborted. A chain
  // that has been http all along passes. A missing address counts as http.
  if (!secure && reader.chainSecure_) {
    reader.downgradeRefused_ = true;
    return CURL_PREREQFUNC_ABORT;
  }
  reader.chainSecure_ = reader.chainSecure_ || secure;
  return CURL_PREREQFUNC_OK;
}

// The block is made kBlockSize long, so no length up to that fails.
HRESULT CHttpFileReader::FetchData(INT64 start) {
  (void)block_->SetLength(kBlockSize);
  // Both ends are inclusive: start 0 asks for 0-1048575, exactly 1048576 bytes.
  const std::string range = std::to_string(start) + "-" + std::to_string(start + kBlockSize - 1);

  // Lives outside the loop because CURLOPT_WRITEDATA keeps its address; the attempts assign to the
  // same object.
  BlockWriter writer{};
  SetTransferOptions();
  curl_easy_setopt(curl_.get(), CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl_.get(), CURLOPT_WRITEFUNCTION, &WriteToBlock);
  curl_easy_setopt(curl_.get(), CURLOPT_WRITEDATA, &writer);
  curl_easy_setopt(curl_.get(), CURLOPT_RANGE, range.c_str());

  for (int attempt = 0; attempt < kFetchAttempts; ++attempt) {
    writer = BlockWriter{curl_.get(), start, size_, block_->GetPointer(), kBlockSize, 0, false, nullptr};
    const CURLcode performed = Perform();
    // A reply without a body never reaches WriteToBlock, so it is checked here. For one that did,
    // this repeats the stored verdict.
    if (performed == CURLE_OK && TakeReply(writer)) {
      (void)block_->SetLength(writer.written);
      blockStart_ = start;
      fetchPosition_ = start + writer.written;
      return S_OK;
    }
    long status = 0;
    curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &status);
    if (performed == CURLE_HTTP_RETURNED_ERROR && status == kHttpRangeNotSatisfiable) {
      // A resource of unknown length ends before start.
      EmptyBlock();
      return S_OK;
    }
    if (writer.refusal) {
      log_.Error(L"range request %S answered with status %d : %s", range.c_str(), static_cast<int>(status),
                 writer.refusal);
      break;
    }
    // A server that stopped sending, or a refused redirect, is not asked again.
    if (performed == CURLE_OPERATION_TIMEDOUT || downgradeRefused_) break;
  }
  // The block was stretched to full length above and may hold part of a reply. Left so, BlockHolds
  // would pass those bytes off as the old range at blockStart_.
  EmptyBlock();
  return ROVA_E_HTTP_TRANSFER_FAILED;
}

bool CHttpFileReader::BlockHolds(INT64 position) const {
  // The difference is compared instead of blockStart_ plus the length, which keeps clear of
  // overflow; an empty block fails for every position.
  return position >= blockStart_ && position - blockStart_ < block_->GetLength();
}

void CHttpFileReader::EmptyBlock() {
  if (block_) (void)block_->SetLength(0);
}

HRESULT CHttpFileReader::Read(BYTE* buffer, INT bytesWanted, UINT* bytesRead) noexcept {
  return platform::GuardResult([&] {
    CAutoLock lock(&lock_);
    if (!curl_ || !block_) {
      log_.Error(L"Read() failed - file is not opend");
      return E_INVALIDARG;
    }
    if (bytesWanted < 0 || (!buffer && bytesWanted > 0)) return E_INVALIDARG;

    const INT64 start = position_;
    INT copied = 0;
    while (copied < bytesWanted) {
      // A known size ends the loop without asking the server; with -1 only an empty fetch can.
      if (size_ >= 0 && position_ >= size_) break;
      if (!BlockHolds(position_)) {
        // After a seek the block of the new position is fetched whole; a
        // position that the last reply did not reach is fetched from itself.
        const bool seekTarget =
            block_->GetLength() == 0 && position_ >= fetchPosition_ && position_ - fetchPosition_ < kBlockSize;
        // A seek to 1500000 left fetchPosition_ at 1048576: the distance of 451424 is below
        // kBlockSize, so the aligned block is fetched. If that reply stops short of 1500000, the
        // block is no longer empty and the next round starts at 1500000 itself.
        const HRESULT fetched = FetchData(seekTarget ? fetchPosition_ : position_);
        if (FAILED(fetched)) {
          log_.Warn(L"FetchData() failed.");
          // A failed read delivers nothing: the caller reads the same bytes
          // again, from the same position, once the server has recovered.
          position_ = start;
          if (bytesRead) *bytesRead = 0;
          return fetched;
        }
        if (block_->GetLength() == 0) {
          log_.Info(L"ReadFile() succeeded. but read size is 0");
          break;
        }
        continue;
      }
      const INT offset = static_cast<INT>(position_ - blockStart_);
      // A read of 3000 bytes at 1047576 takes 1000 from the block at 0, then 2000 from the next.
      const INT count = std::min(bytesWanted - copied, block_->GetLength() - offset);
      std::memcpy(buffer + copied, block_->GetPointer() + offset, static_cast<size_t>(count));
      position_ += count;
      copied += count;
    }
    if (bytesRead) *bytesRead = static_cast<UINT>(copied);
    return S_OK;
  });
}

HRESULT CHttpFileReader::SetFilePosition(INT64 distance, INT64* newPosition, INT moveMethod) noexcept try {
  CAutoLock lock(&lock_);
  if (!curl_) {
    log_.Error(L"SetFilePosition() failed - file is not opend");
    return E_FAIL;
  }
  // The range of the block that holds the position must be expressible.
  const std::optional<INT64> position = MovedFilePosition(position_, size_, distance, moveMethod, kLastPosition);
  // A refused move changes nothing: position and block stay as they were.
  if (!position) return E_INVALIDARG;
  position_ = *position;
  if (newPosition) *newPosition = position_;
  // Blocks are compared by index, so a move within the same one keeps the cache. From a block at 0
  // to 1500000 the index goes from 0 to 1, and 1500000 rounds down to 1048576 for the next fetch.
  if (position_ / kBlockSize != blockStart_ / kBlockSize) {
    fetchPosition_ = position_ / kBlockSize * kBlockSize;
    EmptyBlock();
  }
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT64 CHttpFileReader::GetFilePosition() noexcept {
  CAutoLock lock(&lock_);
  return position_;
}

INT64 CHttpFileReader::GetFileSize() noexcept {
  CAutoLock lock(&lock_);
  // 0 while closed, -1 for a resource of unknown length.
  return size_;
}

HRESULT CHttpFileReader::GetLastModifiedTime(SYSTEMTIME* time) noexcept {
  CAutoLock lock(&lock_);
  if (!time) return E_POINTER;
  // Also the answer for an open resource whose server gave no usable time.
  if (!lastModified_) return E_FAIL;
  *time = *lastModified_;
  return S_OK;
}

HRESULT CHttpFileReader::Close() noexcept try {
  CAutoLock lock(&lock_);
  CloseTransfer();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CHttpFileReader::CloseTransfer() {
  curl_.reset();
  url_.clear();
  size_ = fetchPosition_ = blockStart_ = position_ = 0;
  block_ = nullptr;
  lastModified_.reset();
}
