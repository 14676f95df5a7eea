/*
 * Writes a transport stream with a single program: the base class's Open creates the SDK
 * multiplexer, ties it to the writer's stream and then calls AfterInit, which adds the program
 * before any stream is added. Close and Abandon share CloseFile and differ in whether the file may
 * be kept and whether a failure is reported. The SDK handle marks an open file for the base class
 * and is freed before the output is released.
 */
#include "TeskRemuxer/mcmux/CMcMptsMultiplexer.h"

#include <cwchar>
#include "platform/com/Boundary.h"

using namespace platform::codecsdk;

HRESULT CMcMptsMultiplexer::Create(ITeskRemuxMultiplexer** out, platform::Event* stop, ITeskLogger* logger) {
  return platform::CreateComObject<CMcMptsMultiplexer>(out, platform::NoInit{}, stop, logger);
}

CMcMptsMultiplexer::CMcMptsMultiplexer(platform::Event* stop, ITeskLogger* logger, Clock clock)
    : CMcRemuxMultiplexerBase(L"CMcMptsMultiplexer", stop, logger, std::move(clock)) {
  // Sets the default container, so the extension is defined before the first Open.
  KeepContainer(nullptr);
}

// Must run while this class still exists, since the base destructor can no longer reach CloseFile
// or the handle.
CMcMptsMultiplexer::~CMcMptsMultiplexer() { Abandon(); }

// A given pointer must be a TeskMptsContainerParam. On a split it is container_ itself, which the
// assignment leaves as it is.
void CMcMptsMultiplexer::KeepContainer(const void* containerParam) {
  if (containerParam) {
    container_ = *static_cast<const TeskMptsContainerParam*>(containerParam);
  } else {
    container_ = {};
    std::wcsncpy(container_.FileExt, L".m2ts", TESK_FILE_EXT_LENGTH - 1);
  }
}

HRESULT CMcMptsMultiplexer::NewSdkMultiplexer(const std::wstring&) {
  Mpeg2MuxSettings settings{};
  mpegOutMP2MuxDefaults(&settings, Mpeg2MuxPreset_TransportStream);
  // The only container value that reaches the SDK settings; the rest comes from the
  // transport-stream preset.
  settings.variableRate = container_.bUseVBR;
  settings.options = 0;
  if (const int checked = mpegOutMP2MuxChkSettings(Callbacks(), &settings, 2, 0); checked != 0) {
    log_.Error(L"mpegOutMP2MuxChkSettings error - ret : %d", checked);
    return TESK_REMUX_E_MUXER_SETUP;
  }
  handle_ = mpegOutMP2MuxNew(Callbacks(), 0, &settings);
  // A null handle also keeps HasSdkMultiplexer false, so the base accepts no stream and no unit.
  if (!handle_) {
    log_.Error(L"mpegOutMP2MuxNew error");
    return TESK_REMUX_E_MUXER_SETUP;
  }
  return S_OK;
}

int CMcMptsMultiplexer::InitSdkStream(BufferStream* output) { return mpegOutMP2MuxInitStream(handle_, 0, output); }

HRESULT CMcMptsMultiplexer::AfterInit() {
  Mpeg2MuxProgram program{};
  // Packet identifiers in a transport stream have 13 bits, so at most 0x1FFF; 0x1001 and 0x100
  // both fit and lie well apart.
  program.pmtPid = 0x1001;
  program.programNumber = 1;
  program.serviceCount = 1;
  program.firstStreamPid = 0x100;
  if (const int added = mpegOutMP2MuxAddProgram(handle_, &program); added != 0) {
    log_.Error(L"mpegOutMP2MuxAddProgram error - ret : %d", added);
    return TESK_REMUX_E_MUXER_SETUP;
  }
  return S_OK;
}

// For audio the given type does not enter the SDK settings, but the base still records it, since a
// recorded type other than 0 is what lets audio units in and adds the stream again after a split.
HRESULT CMcMptsMultiplexer::AddSdkStream(bool video, INT mediaType, FifoBuf* fifo) {
  Mpeg2MuxStreamSettings settings{};
  // Only AAC reaches a remux output's audio.
  settings.streamType = video ? mediaType : McMuxStream_Aac;
  settings.streamKind = video ? Mpeg2MuxStreamKind_Video : Mpeg2MuxStreamKind_Audio;
  settings.maxDelayMs = 180;
  if (const int added = mpegOutMP2MuxAddStream(handle_, &settings, &fifo->read); added != 0) {
    if (video)
      log_.Error(L"mpegOutMP2MuxAddStream(video fifo) error - ret : %d", added);
    else
      log_.Error(L"mpegOutMP2MuxAddStream(audio fifo) error - ret : %d", added);
    return TESK_REMUX_E_MUXER_SETUP;
  }
  return S_OK;
}

HRESULT CMcMptsMultiplexer::Close() noexcept try { return CloseFile(false); } catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMcMptsMultiplexer::Abandon() noexcept try {
  (void)CloseFile(true);  // an abandoned file is removed however its close went
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The SDK's closing call runs for an abandoned file too; ReleaseOutput then discards the file. A
// refused closing does not stop the cleanup, it only turns the result into an error, so that file
// is discarded as well.
HRESULT CMcMptsMultiplexer::CloseFile(bool abandoned) {
  HRESULT result = S_OK;
  if (handle_) {
    if (const int done = mpegOutMP2MuxDone(handle_, 0); done != 0) {
      log_.Error(L"mpegOutMP2MuxDone error - ret : %d", done);
      result = TESK_REMUX_E_MUXER_REFUSED;
    }
    mpegOutMP2MuxFree(handle_);
    handle_ = nullptr;
  }
  return ReleaseOutput(result, abandoned);
}
