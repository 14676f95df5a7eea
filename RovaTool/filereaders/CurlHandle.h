#pragma once
// A libcurl easy handle that cleans itself up.

#include <curl/curl.h>

#include <memory>

struct CurlEasyCleanup {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlEasyCleanup>;
