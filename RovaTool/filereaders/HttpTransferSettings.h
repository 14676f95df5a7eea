#pragma once
// The limits and trust of every request of the HTTP file reader. A release
// build always uses the values below. Other builds let tests shorten the
// limits and trust a certificate authority made at test time, through
// VYRA_TEST_HTTP_LOW_SPEED_SECONDS, VYRA_TEST_HTTP_REQUEST_SECONDS and
// VYRA_TEST_CA_FILE in the environment.

#include <string>

struct HttpTransferSettings {
  int connectTimeoutSeconds = 15;
  // Every working server clears this floor; a reply that stays below it for
  // lowSpeedSeconds is given up.
  int lowSpeedBytesPerSecond = 1024;
  int lowSpeedSeconds = 15;
  // The longest one request may take, the HEAD or one 1 MiB block, so that a
  // server that drips just above the floor cannot hold the reader either.
  int requestSeconds = 60;
  // A file of certificate authorities to trust; empty: the system's.
  std::string caFile;

  static HttpTransferSettings Current();
};
