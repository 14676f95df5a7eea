/*
 * Prepares what posix_spawn needs to limit a child: a filtered copy of the environment, and a file
 * action that closes descriptors. The environment object owns both the copied strings and the
 * pointer array over them.
 */
#include "common/plugins/ChildProcess.h"

#include <string_view>

namespace {

constexpr std::string_view kKeptNames[] = {
    "PATH",
    "HOME",
    "USER",
    "LOGNAME",
    "LANG",
    "LANGUAGE",
    "TZ",
    "TMPDIR",
    "DISPLAY",
    "WAYLAND_DISPLAY",
    "XAUTHORITY",
    "QT_QPA_PLATFORM",
    "DBUS_SESSION_BUS_ADDRESS",
};
constexpr std::string_view kKeptPrefixes[] = {"LC_", "XDG_", "VYRA_"};

bool IsKept(std::string_view name) {
  for (const std::string_view kept : kKeptNames)
    if (name == kept) return true;
  // The name must go on after the prefix: "LC_ALL" is kept, a bare "LC_" is not.
  for (const std::string_view prefix : kKeptPrefixes)
    if (name.size() > prefix.size() && name.starts_with(prefix)) return true;
  return false;
}

}  // namespace

ChildEnvironment::ChildEnvironment(const char* const* environment) {
  for (const char* const* entry = environment; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || !IsKept(text.substr(0, equals))) continue;
    entries_.emplace_back(text);
  }
  // Pointers are taken only once entries_ is complete; a later emplace_back could move the strings
  // and leave them dangling.
  for (std::string& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

int CloseDescriptorsAboveStandard(posix_spawn_file_actions_t& actions) {
  return posix_spawn_file_actions_addclosefrom_np(&actions, 3);
}
