/*
 * Installs one process-wide FFmpeg log callback and sorts its messages by the context they are
 * about. Routes enter and remove claims in a shared map keyed by context address; the callback
 * formats a line, looks up the claim and delivers by level. One lock covers claims, removals and
 * delivery.
 */
#include "platform/codecsdk/engine/FfmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/text/Utf.h"
#include "platform/win/DebugOutput.h"

namespace platform::codecsdk {

namespace {

// The route is kept beside the callbacks so that its destructor can tell its own claim from a
// later one at the same address.
struct Claim {
  const McCallbacks* callbacks;
  const FfmpegLogRoute* route;
};

// The lock is recursive because a hook may itself log through FFmpeg or end a route on the same
// thread.
struct Routes {
  // Held while a message is delivered, so a route cannot end under it.
  std::recursive_mutex lock;
  std::unordered_map<const void*, Claim> owners;
};

Routes& TheRoutes() {
  static Routes routes;
  return routes;
}

const AVClass* ClassOf(const void* context) { return context ? *static_cast<const AVClass* const*>(context) : nullptr; }

// A null result has two meanings, which found separates: a context claimed without callbacks,
// whose messages are dropped, and one nobody claimed.
const McCallbacks* Owner(const Routes& routes, const void* context, bool& found) {
  const auto route = routes.owners.find(context);
  found = route != routes.owners.end();
  return found ? route->second.callbacks : nullptr;
}

// Text past 1023 bytes is cut. Trailing line ends go, and the context's item name is put in front,
// so "bad header\n" from a context named mov becomes "[mov] bad header".
std::string Line(void* context, const char* format, va_list args) {
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  std::string line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  const AVClass* avClass = ClassOf(context);
  if (!avClass || !avClass->item_name || line.empty()) return line;
  std::string prefixed = "[";
  prefixed += avClass->item_name(context);
  prefixed += "] ";
  return prefixed + line;
}

// The line is passed as an argument to "%s", never as the format, since it may contain percent
// signs.
void Deliver(const McCallbacks& callbacks, int level, const std::string& line) {
  if (level <= AV_LOG_ERROR) {
    if (callbacks.err_printf) callbacks.err_printf(callbacks.context, "%s", line.c_str());
  } else if (level <= AV_LOG_WARNING) {
    if (callbacks.wrn_printf) callbacks.wrn_printf(callbacks.context, "%s", line.c_str());
  } else if (callbacks.inf_printf) {
    callbacks.inf_printf(callbacks.context, "%s", line.c_str());
  }
}

void RouteMessage(void* context, int level, const char* format, va_list args) {
  // FFmpeg's levels grow as messages matter less: errors are 16, warnings 24, information 32.
  // Verbose messages at 40 stop here before any formatting.
  if (level > AV_LOG_INFO || level > av_log_get_level()) return;
  try {
    const std::string line = Line(context, format, args);
    if (line.empty()) return;
    Routes& routes = TheRoutes();
    std::lock_guard hold(routes.lock);
    bool found = false;
    const McCallbacks* callbacks = Owner(routes, context, found);
    if (callbacks)
      Deliver(*callbacks, level, line);
    else if (!found && level <= AV_LOG_WARNING)
      WriteDebugOutput(L"FFmpeg: " + Utf8ToWide(line));
  } catch (...) {
    // A message that cannot be delivered is lost; FFmpeg must not see an exception.
  }
}

}  // namespace

void RouteFfmpegLog() {
  static std::once_flag installed;
  std::call_once(installed, [] { av_log_set_callback(&RouteMessage); });
}

FfmpegLogRoute::FfmpegLogRoute(const void* context, const McCallbacks* callbacks) : context_(context) {
  RouteFfmpegLog();
  Routes& routes = TheRoutes();
  std::lock_guard hold(routes.lock);
  // A second claim of the same address replaces the first.
  routes.owners[context] = Claim{callbacks, this};
}

// FFmpeg may have freed the context and a new one at its address been
// claimed since: that claim stays.
FfmpegLogRoute::~FfmpegLogRoute() {
  Routes& routes = TheRoutes();
  std::lock_guard hold(routes.lock);
  const auto claim = routes.owners.find(context_);
  if (claim != routes.owners.end() && claim->second.route == this) routes.owners.erase(claim);
}

}  // namespace platform::codecsdk
