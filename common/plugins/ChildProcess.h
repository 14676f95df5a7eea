#pragma once
// What a program the browser starts (an analysis plug-in, the stand-alone
// player) receives from it: only the environment a program of the user's
// desktop session needs, never the rest of the browser's (which may hold
// credentials), and no descriptor but its standard input, output and error.

#include <spawn.h>

#include <string>
#include <vector>

// The variables of environment that a child keeps: PATH, HOME, the user's
// names, the locale (LANG, LANGUAGE, LC_*), TZ, TMPDIR, the XDG folders and
// session values (XDG_*), the display (DISPLAY, WAYLAND_DISPLAY, XAUTHORITY,
// QT_QPA_PLATFORM), the session bus address, and the system's own settings
// (VYRA_*), which name folders only.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(const char* const* environment);
  ChildEnvironment(const ChildEnvironment&) = delete;
  ChildEnvironment& operator=(const ChildEnvironment&) = delete;

  // "NAME=value" entries ending in a null pointer, valid while this lives.
  char* const* Get() const { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// Adds to actions, after what they already do, the closing of every
// descriptor above 2; the error of the call, or 0.
int CloseDescriptorsAboveStandard(posix_spawn_file_actions_t& actions);
