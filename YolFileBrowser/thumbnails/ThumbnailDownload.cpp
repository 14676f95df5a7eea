#include "YolFileBrowser/thumbnails/ThumbnailDownload.h"

#include <curl/curl.h>

#include <cstdlib>

#include "common/JovLog.h"
#include "common/UrlForLog.h"
#include "platform/text/Utf.h"

namespace {

struct Limits {
  long connectSeconds = 5;
  long totalSeconds = 30;
  std::string caFile;
};

// Builds other than Release let tests shorten the wait and trust their own
// certificate authority.
Limits CurrentLimits() {
  Limits limits;
#ifdef VYRA_TEST_SETTINGS
  if (const char* seconds = std::getenv("VYRA_TEST_HTTP_REQUEST_SECONDS")) {
    const long value = std::strtol(seconds, nullptr, 10);
    if (value > 0) limits.totalSeconds = value;
  }
  if (const char* caFile = std::getenv("VYRA_TEST_CA_FILE")) limits.caFile = caFile;
#endif
  return limits;
}

struct Sink {
  std::vector<std::uint8_t>* body;
  bool tooLarge = false;
};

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
  body.clear();
  Sink sink{&body};
  const char* scheme = https ? "https" : "http";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, scheme);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!limits.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, limits.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.totalSeconds);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kThumbnailDownloadLimit));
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
  if (status != 200) {
    logger.Error(L"HttpFileRead() - StatusCode != HTTP_STATUS_OK");
    body.clear();
    return E_FAIL;
  }
  logger.Info(L"HttpFileRead() succeeded");
  return S_OK;
}

std::wstring ThumbnailFileNameOfUrl(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  const size_t scheme = path.find("://");
  if (scheme == std::string::npos) return {};
  const size_t pathStart = path.find('/', scheme + 3);
  if (pathStart == std::string::npos) return {};
  path = path.substr(pathStart);
  const std::string name = path.substr(path.rfind('/') + 1);
  if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos ||
      name.find('%') != std::string::npos)
    return {};
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return {};
  return platform::Utf8ToWide(name);
}
