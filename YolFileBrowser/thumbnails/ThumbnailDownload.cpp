/*
 * Fetches a thumbnail over http or https into memory with libcurl and derives the cache names and
 * addresses that go with it. A download is one blocking call: curl hands each piece of the reply
 * to a callback that enforces the size limit, and the body counts only after a complete transfer
 * with status 200. The naming helpers are pure string functions and need no network.
 */
#include "YolFileBrowser/thumbnails/ThumbnailDownload.h"

#include <curl/curl.h>

#include <QCryptographicHash>
#include <cstdlib>
#include <cwctype>
#include <string_view>

#include "common/log/JovLog.h"
#include "common/log/UrlForLog.h"

namespace {

struct Limits {
  long connectSeconds = 5;
  long totalSeconds = 30;
  // Empty leaves curl's default certificate authorities in use.
  std::string caFile;
};

// Builds other than Release let tests shorten the wait and trust their own
// certificate authority.
Limits CurrentLimits() {
  Limits limits;
#ifdef VYRA_TEST_SETTINGS
  if (const char* seconds = std::getenv("VYRA_TEST_HTTP_REQUEST_SECONDS")) {
    const long value = std::strtol(seconds, nullptr, 10);
    // Text that is not a number parses as 0, so it keeps the default like any value below 1.
    if (value > 0) limits.totalSeconds = value;
  }
  if (const char* caFile = std::getenv("VYRA_TEST_CA_FILE")) limits.caFile = caFile;
#endif
  return limits;
}

struct Sink {
  std::vector<std::uint8_t>* body;
  // Tells a stop made by Collect from other transfer failures, so that the log can name the cause.
  bool tooLarge = false;
};

// Curl's write callback, called once per piece. Returning fewer bytes than were offered makes curl
// abort the transfer. A body of exactly the limit still passes.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t bytes = size * count;
  if (sink->body->size() + bytes > kThumbnailDownloadLimit) {
    sink->tooLarge = true;
    return 0;
  }
  sink->body->insert(sink->body->end(), data, data + bytes);
  return bytes;
}

void InitialiseCurl() {
  // A function-local static is initialised once even when several threads arrive together; later
  // calls do nothing.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ready;
}

}  // namespace

HRESULT DownloadThumbnail(const std::string& url, std::vector<std::uint8_t>& body, IJovLogWriter* log) {
  const CJovLog logger(log);
  const std::wstring shown = UrlForLog(url);
  const bool https = url.rfind("https://", 0) == 0;
  if (!https && url.rfind("http://", 0) != 0) {
    logger.Error(L"HttpFileRead() - not an http address : %s", shown.c_str());
    return E_FAIL;
  }
  InitialiseCurl();
  CURL* curl = curl_easy_init();
  if (!curl) {
    logger.Error(L"HttpFileRead() - InternetOpen() error");
    return E_FAIL;
  }
  const Limits limits = CurrentLimits();
  // The two failures above return before this, leaving the caller's buffer as it was; later ones
  // leave it empty.
  body.clear();
  Sink sink{&body};
  const char* scheme = https ? "https" : "http";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, scheme);
  // Redirects must keep the scheme, so an https request can't drop to plain http.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!limits.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, limits.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.totalSeconds);
  // Refuses a reply whose announced size is too large; Collect covers one that announces none.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kThumbnailDownloadLimit));
  // Keeps curl from using signals for timeouts, which is unsafe in a multithreaded process.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/4.0");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (result != CURLE_OK) {
    if (sink.tooLarge)
      logger.Error(L"HttpFileRead() - reply over the size limit : %s", shown.c_str());
    else
      logger.Error(L"HttpFileRead() - request failed (%d) : %s", static_cast<int>(result), shown.c_str());
    body.clear();
    return E_FAIL;
  }
  // Curl reports success for a 404 too, so the error page must be rejected here.
  if (status != 200) {
    logger.Error(L"HttpFileRead() - StatusCode != HTTP_STATUS_OK");
    body.clear();
    return E_FAIL;
  }
  logger.Info(L"HttpFileRead() succeeded");
  return S_OK;
}

bool IsServerThumbnailPath(const std::wstring& path) {
  constexpr std::wstring_view kScheme = L"http://";
  if (path.size() < kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i)
    if (std::towlower(static_cast<wint_t>(path[i])) != static_cast<wint_t>(kScheme[i])) return false;
  return true;
}

std::wstring NameDigest(const std::string& bytes) {
  const QByteArray digest = QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                                     QCryptographicHash::Sha256);
  const QByteArray hex = digest.toHex();
  return std::wstring(hex.begin(), hex.end());
}

// Always 64 hex digits plus the extension, whatever the address length. The query is hashed too,
// so addresses differing only there get different names.
std::wstring ServerThumbnailFileName(const std::string& url) { return NameDigest(url) + L".jpg"; }

// Drops "_01" from the end of the file name's stem and keeps the rest: "clip_01.jpg?x=1" becomes
// "clip.jpg?x=1". Empty when there is no such ending, no file name, or nothing before the "_01".
std::string PreviousServerThumbnailUrl(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  const size_t pathEnd = url.find_first_of("?#", scheme + 3);
  const std::string_view path = std::string_view(url).substr(0, pathEnd);
  const size_t nameStart = path.rfind('/') + 1;
  // With no slash after the host, the last one found belongs to "://", so there is no file name.
  if (nameStart <= scheme + 3) return {};
  const std::string_view name = path.substr(nameStart);
  const size_t dot = name.rfind('.');
  const std::string_view stem = name.substr(0, dot);
  if (stem.size() <= 3 || !stem.ends_with("_01")) return {};
  std::string previous = url;
  previous.erase(nameStart + stem.size() - 3, 3);
  return previous;
}
