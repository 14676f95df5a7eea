#pragma once
// An encode log entry of the server: the player creates it cleared, the
// server fills it at the start of an export and finds it again at the end.
// Exporters only pass it back.

#include <cstdint>
#include <vector>

struct RECORD_LOG_ID {
  std::int64_t id = 0;
  std::vector<std::int32_t> values;
};
