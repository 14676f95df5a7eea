/*
 * Puts a C-style call interface over McMuxCore: each call checks its pointers, turns the caller's
 * record into calls on the core, and those that return an int give 0 for success. The two checking
 * functions need no multiplexer, so a caller can ask whether a preset or a stream fits before
 * making one. The usual path is defaults, new, output, streams (and program numbers for a
 * transport stream), done, free.
 */
#include "platform/codecsdk/Mpeg2Mux.h"

#include <new>

#include "platform/codecsdk/engine/McMuxCore.h"

using platform::codecsdk::BufferStream;
using platform::codecsdk::McCallbacks;
using platform::codecsdk::McMuxCore;
using platform::codecsdk::Mpeg2MuxProgram;
using platform::codecsdk::Mpeg2MuxSettings;
using platform::codecsdk::Mpeg2MuxStreamSettings;

namespace platform::codecsdk {

// The container is fixed at construction. The flag is kept beside the core because
// mpegOutMP2MuxAddProgram has to refuse a program stream later.
struct Mpeg2Mux : McMuxCore {
  Mpeg2Mux(const McCallbacks* callbacks, bool transportStream)
      : McMuxCore(callbacks, transportStream ? Container::TransportStream : Container::ProgramStream),
        transport(transportStream) {}
  const bool transport;
};

}  // namespace platform::codecsdk

using platform::codecsdk::Mpeg2Mux;

namespace {

// Silent without callbacks or without their error hook. The text goes through "%s", so a percent
// sign in it would not be read as a format.
void Report(const McCallbacks* callbacks, const char* text) {
  if (callbacks && callbacks->err_printf) callbacks->err_printf(callbacks->context, "%s", text);
}

bool KnownPreset(int preset) {
  return preset == platform::codecsdk::Mpeg2MuxPreset_ProgramStream ||
         preset == platform::codecsdk::Mpeg2MuxPreset_TransportStream;
}

bool IsVideo(std::int32_t type) {
  return type == platform::codecsdk::McMuxStream_Mpeg2Video || type == platform::codecsdk::McMuxStream_H264 ||
         type == platform::codecsdk::McMuxStream_Hevc;
}

bool IsAudio(std::int32_t type) {
  return type == platform::codecsdk::McMuxStream_MpegAudio || type == platform::codecsdk::McMuxStream_Aac;
}

}  // namespace

void mpegOutMP2MuxDefaults(Mpeg2MuxSettings* settings, int preset) {
  if (!settings) return;
  *settings = {};
  settings->preset = preset;
  // The cleared record would read as a constant rate, since 0 asks for one, so the variable rate
  // is set explicitly.
  settings->variableRate = 1;
}

int mpegOutMP2MuxChkSettings(const McCallbacks* callbacks, const Mpeg2MuxSettings* settings, int, int) {
  if (settings && KnownPreset(settings->preset)) return 0;
  Report(callbacks, "mpeg-2 mux: settings not supported");
  return 1;
}

Mpeg2Mux* mpegOutMP2MuxNew(const McCallbacks* callbacks, int, const Mpeg2MuxSettings* settings) {
  // Turns away null settings and unknown presets, with a report, before the settings are read
  // below.
  if (mpegOutMP2MuxChkSettings(callbacks, settings, 0, 0) != 0) return nullptr;
  const bool transport = settings->preset == platform::codecsdk::Mpeg2MuxPreset_TransportStream;
  auto* mux = new (std::nothrow) Mpeg2Mux(callbacks, transport);
  // A constant rate needs both conditions: a program stream with variableRate 0 still passes false
  // here.
  if (mux) mux->SetConstantRate(transport && settings->variableRate == 0);
  return mux;
}

int mpegOutMP2MuxInitStream(Mpeg2Mux* mux, int, BufferStream* output) { return mux ? mux->InitOutput(output) : 1; }

int mpegOutMP2MuxCheckConnect(const McCallbacks* callbacks, const Mpeg2MuxStreamSettings* settings, int preset, int) {
  if (!settings) return 1;
  const bool video = settings->streamKind == platform::codecsdk::Mpeg2MuxStreamKind_Video;
  const bool audio = settings->streamKind == platform::codecsdk::Mpeg2MuxStreamKind_Audio;
  // Kind and type must agree: H.264 declared as audio is refused although its type is known.
  bool carried = (video && IsVideo(settings->streamType)) || (audio && IsAudio(settings->streamType));
  // The program stream carries no HEVC.
  if (preset == platform::codecsdk::Mpeg2MuxPreset_ProgramStream &&
      settings->streamType == platform::codecsdk::McMuxStream_Hevc)
    carried = false;
  if (carried) return 0;
  Report(callbacks, "mpeg-2 mux: the stream cannot be carried");
  return 1;
}

int mpegOutMP2MuxAddStream(Mpeg2Mux* mux, const Mpeg2MuxStreamSettings* settings, BufferStream* fifoRead) {
  if (!mux || !settings) return 1;
  // Zero or a negative delay leaves the core's present value alone. The setter takes no stream, so
  // the value goes to the multiplexer as a whole.
  if (settings->maxDelayMs > 0) mux->SetMaxDelayMs(settings->maxDelayMs);
  return mux->AddStream(settings->streamType, fifoRead);
}

int mpegOutMP2MuxAddProgram(Mpeg2Mux* mux, const Mpeg2MuxProgram* program) {
  if (!mux || !program || !mux->transport) return 1;
  mux->SetProgram(program->pmtPid, program->programNumber, program->firstStreamPid);
  return 0;
}

int mpegOutMP2MuxDone(Mpeg2Mux* mux, int abort) { return mux ? mux->Done(abort) : 1; }

void mpegOutMP2MuxFree(Mpeg2Mux* mux) { delete mux; }
