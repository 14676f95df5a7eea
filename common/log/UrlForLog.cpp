/*
 * Shortens addresses and paths for the log. PathForLog sends HTTP(S) addresses through libcurl's
 * URL parser, which strips the private parts, and cuts other paths down to the last name.
 */
#include "common/log/UrlForLog.h"

#include <curl/curl.h>

#include <cwctype>
#include <memory>

#include "platform/text/Utf.h"

namespace {

struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlFree {
  void operator()(char* text) const { curl_free(text); }
};

// The prefix must be given in lower case, as only the text is lowered. The terminator test ends
// the loop before it reads past a shorter text.
bool StartsWithIgnoringCase(const wchar_t* text, std::wstring_view prefix) {
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (text[i] == L'\0' || std::towlower(static_cast<wint_t>(text[i])) != static_cast<wint_t>(prefix[i])) return false;
  return true;
}

}  // namespace

bool IsHttpAddress(const wchar_t* path) {
  return path && (StartsWithIgnoringCase(path, L"http://") || StartsWithIgnoringCase(path, L"https://"));
}

std::wstring UrlForLog(std::string_view url) {
  const std::unique_ptr<CURLU, UrlCleanup> parts(curl_url());
  if (!parts || curl_url_set(parts.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
    return L"(unreadable address)";
  // Setting a part to null removes it, so the address put together below lacks it.
  for (CURLUPart secret : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS, CURLUPART_QUERY, CURLUPART_FRAGMENT})
    curl_url_set(parts.get(), secret, nullptr, 0);
  char* text = nullptr;
  const CURLUcode got = curl_url_get(parts.get(), CURLUPART_URL, &text, 0);
  // Owned before the result is checked, so that every return frees it.
  const std::unique_ptr<char, CurlFree> owned(text);
  if (got != CURLUE_OK) return L"(unreadable address)";
  return platform::Utf8ToWide(text);
}

std::wstring PathForLog(const wchar_t* path) {
  if (IsHttpAddress(path)) return UrlForLog(platform::WideToUtf8(path));
  if (!path) return L"(null)";
  const std::wstring_view text(path);
  const std::size_t slash = text.find_last_of(L"/\\");
  // "/data/x/a.mp4" gives "a.mp4"; a name without a separator stays as it is.
  return std::wstring(slash == std::wstring_view::npos || slash == 0 ? text : text.substr(slash + 1));
}
