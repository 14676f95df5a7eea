#pragma once
// The codec SDK's callback table: every SDK instance is created with one and
// reports its errors, warnings, information, progress and status through the
// printf-style hooks, passing the table's context as their first argument.
// A null hook means the SDK stays silent on that channel.

namespace platform::codecsdk {

struct McCallbacks {
  void* context = nullptr;
  // Memory and I/O hooks of the SDK that the system never sets.
  void* unused[5] = {};
  int (*err_printf)(void* context, const char* format, ...) = nullptr;
  int (*prg_printf)(void* context, int percent, const char* format, ...) = nullptr;
  int (*wrn_printf)(void* context, const char* format, ...) = nullptr;
  int (*inf_printf)(void* context, const char* format, ...) = nullptr;
  int (*stat_printf)(void* context, const char* format, ...) = nullptr;
  // The SDK asks this one for nothing the system answers; it returns 0.
  int (*reserved)(void* context) = nullptr;
};

}  // namespace platform::codecsdk
