/*
 * Hands out the default settings and, when VYRA_TEST_SETTINGS is defined, lets the environment
 * replace some of them.
 */
#include "RovaTool/filereaders/HttpTransferSettings.h"

#ifdef VYRA_TEST_SETTINGS
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

void ReadSeconds(const char* name, int& seconds) {
  const char* text = std::getenv(name);
  if (!text) return;
  int value = 0;
  const char* end = text + std::strlen(text);
  const auto [last, error] = std::from_chars(text, end, value);
  // The whole text must be one positive number: "5" is taken, while "5s", "0" and "-3" leave the
  // default in place.
  if (error == std::errc() && last == end && value > 0) seconds = value;
}

}  // namespace
#endif

HttpTransferSettings HttpTransferSettings::Current() {
  HttpTransferSettings settings;
#ifdef VYRA_TEST_SETTINGS
  ReadSeconds("VYRA_TEST_HTTP_LOW_SPEED_SECONDS", settings.lowSpeedSeconds);
  ReadSeconds("VYRA_TEST_HTTP_REQUEST_SECONDS", settings.requestSeconds);
  if (const char* caFile = std::getenv("VYRA_TEST_CA_FILE")) settings.caFile = caFile;
#endif
  return settings;
}
