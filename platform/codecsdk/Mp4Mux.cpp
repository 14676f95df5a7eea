/*
 * Puts a set of free functions over McMuxCore, which does the multiplexing. mp4MuxNew checks the
 * settings and makes the object the later calls take; the output, the streams and the final Done
 * are passed on to the core, and mp4MuxFree deletes the object. The calls that return a status
 * answer 1 for a null multiplexer.
 */
#include "platform/codecsdk/Mp4Mux.h"

#include <sys/stat.h>

#include <new>

#include "platform/codecsdk/engine/McMuxCore.h"

using platform::codecsdk::BufferStream;
using platform::codecsdk::McCallbacks;
using platform::codecsdk::McMuxCore;
using platform::codecsdk::Mp4MuxSettings;
using platform::codecsdk::Mp4MuxStreamSettings;

namespace platform::codecsdk {

struct Mp4Mux : McMuxCore {
  explicit Mp4Mux(const McCallbacks* callbacks) : McMuxCore(callbacks, Container::Mp4) {}
};

}  // namespace platform::codecsdk

using platform::codecsdk::Mp4Mux;

namespace {

void Report(const McCallbacks* callbacks, const char* text) {
  // The text goes in as an argument, so a percent sign in it is not read as a format.
  if (callbacks && callbacks->err_printf) callbacks->err_printf(callbacks->context, "%s", text);
}

bool IsFolder(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void mp4MuxDefaults(Mp4MuxSettings* settings, int) {
  if (!settings) return;
  *settings = {};
  settings->syncMode = 2;
}

int mp4MuxChkSettings(const McCallbacks* callbacks, const Mp4MuxSettings* settings, int, int) {
  if (!settings || (settings->fastStart != 0 && settings->fastStart != 1)) {
    Report(callbacks, "mp4 mux: settings not supported");
    return 1;
  }
  // The folder is looked at only with fast start on, and a null or empty path passes unchecked.
  if (settings->fastStart && settings->workFolder && *settings->workFolder && !IsFolder(settings->workFolder)) {
    Report(callbacks, "mp4 mux: the work folder is not a folder");
    return 2;
  }
  return 0;
}

Mp4Mux* mp4MuxNew(const McCallbacks* callbacks, int, const Mp4MuxSettings* settings) {
  // Null settings fail this check with 1, so settings can be dereferenced below.
  if (mp4MuxChkSettings(callbacks, settings, 0, 0) != 0) return nullptr;
  auto* mux = new (std::nothrow) Mp4Mux(callbacks);
  if (mux) mux->SetFastStart(settings->fastStart != 0);
  return mux;
}

int mp4MuxInitStream(Mp4Mux* mux, int, BufferStream* output) { return mux ? mux->InitOutput(output) : 1; }

int mp4MuxAddStream(Mp4Mux* mux, const Mp4MuxStreamSettings* settings, BufferStream* fifoRead) {
  return mux && settings ? mux->AddStream(settings->streamType, fifoRead) : 1;
}

int mp4MuxDone(Mp4Mux* mux, int abort) { return mux ? mux->Done(abort) : 1; }

void mp4MuxFree(Mp4Mux* mux) { delete mux; }
