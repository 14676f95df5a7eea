/*
 * Parses the address with libcurl, clears the parts that must not be logged and puts the rest
 * together again.
 */
#include "RovaTool/UrlForLog.h"

#include <curl/curl.h>

#include <memory>

#include "platform/text/Utf.h"

std::wstring UrlForLog(std::string_view url) {
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parts(curl_url(), &curl_url_cleanup);
  // Without flags libcurl refuses an address that has no scheme, so such text is not logged at
  // all.
  if (!parts || curl_url_set(parts.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
    return L"(unreadable address)";
  // Setting a part to null removes it.
  for (CURLUPart secret : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS, CURLUPART_QUERY, CURLUPART_FRAGMENT})
    curl_url_set(parts.get(), secret, nullptr, 0);
  char* text = nullptr;
  if (curl_url_get(parts.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return L"(unreadable address)";
  std::wstring result = platform::Utf8ToWide(text);
  curl_free(text);
  return result;
}
