#pragma once
// FFmpeg's messages reach the log of the object that owns the FFmpeg context
// they are about: an SDK stand-in object that owns a context claims it with a
// route to its callback table, and FFmpeg's errors, warnings and information
// about that context go to the table's err_printf,
// wrn_printf and inf_printf. Errors and warnings about contexts nobody
// claimed go to the process's debug output; FFmpeg's verbose and debug
// chatter goes nowhere.

#include "platform/codecsdk/records/McCallbacks.h"

namespace platform::codecsdk {

// Takes FFmpeg's log over for the routes below; done by the first route, and
// by anything that wants unclaimed messages on the debug output before that.
void RouteFfmpegLog();

class FfmpegLogRoute {
 public:
  // context is an FFmpeg object that starts with its AVClass pointer
  // (AVCodecContext, AVFormatContext, SwsContext...). callbacks may be null:
  // the context's messages are then dropped. callbacks must outlive the
  // route. The context may be freed first (FFmpeg frees a context whose
  // open failed); a later claim of its address outlasts this route.
  FfmpegLogRoute(const void* context, const McCallbacks* callbacks);
  ~FfmpegLogRoute();
  FfmpegLogRoute(const FfmpegLogRoute&) = delete;
  FfmpegLogRoute& operator=(const FfmpegLogRoute&) = delete;

 private:
  const void* const context_;
};

}  // namespace platform::codecsdk
