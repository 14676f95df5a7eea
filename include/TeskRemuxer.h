#pragma once
// The remux server: an in-process COM server ("TeskRemuxer.dll") with one
// class, CLSID_TeskRemuxer. Its class factory makes one of four front
// objects, chosen by the interface asked for: the MP4 remuxer (also for
// IUnknown), the transport-stream remuxer, the transport-stream partial
// copier and the generic file copier. A front object only collects the
// settings; its prepare call hands out an engine that does the work on its
// own thread and reports through a status callback. The front object may
// be released once the engine exists.
//
// Threads: a front object is set up and prepared from one thread at a time.
// An engine's Pause, Resume, Stop and GetState may be called from any
// thread while it runs; the callback runs on the engine's thread and must
// neither Stop nor release the engine.

#include "RovaAudioChannelMapping.h"
#include "TeskEncodeParam.h"
#include "TeskLogger.h"
#include "platform/com/Guid.h"
#include "platform/com/Result.h"
#include "platform/com/Unknown.h"

inline constexpr CLSID CLSID_TeskRemuxer = platform::MakeGuid("BB8594BD-7A91-4CF4-A28E-523A639CAFF7");

// The server's own results, beside E_FAIL, E_ABORT, E_INVALIDARG,
// E_OUTOFMEMORY, E_NOINTERFACE and system errors.
enum TeskRemuxResult : HRESULT {
  TESK_REMUX_E_MUXER_SETUP = platform::ItfError(0x6100),
  TESK_REMUX_E_LIBRARY_NOT_FOUND = platform::ItfError(0x6101),
  TESK_REMUX_E_MUXER_TIMEOUT = platform::ItfError(0x6102),
  TESK_REMUX_E_DISK_FULL = platform::ItfError(0x6103),
  TESK_REMUX_E_OPEN_SOURCE = platform::ItfError(0x6104),
  TESK_REMUX_E_READ_SOURCE = platform::ItfError(0x6105),
  TESK_REMUX_E_CREATE_OUTPUT = platform::ItfError(0x6106),
  TESK_REMUX_E_WRITE = platform::ItfError(0x6107),
  TESK_REMUX_E_NAME_SEQUENCE_FULL = platform::ItfError(0x6108),
  TESK_REMUX_E_DELETE_OUTPUT = platform::ItfError(0x6109),
  TESK_REMUX_E_CREATE_FOLDER = platform::ItfError(0x610A),
  TESK_REMUX_E_NOT_A_FOLDER = platform::ItfError(0x610B),
  TESK_REMUX_E_AUDIO_DECODE = platform::ItfError(0x610C),
  TESK_REMUX_E_AAC_SETTINGS = platform::ItfError(0x610D),
  TESK_REMUX_E_AAC_INPUT = platform::ItfError(0x610E),
  TESK_REMUX_E_WRITER_FILE = platform::ItfError(0x610F),
  TESK_REMUX_E_MP4_LIBRARY_OPEN = platform::ItfError(0x6111),
  TESK_REMUX_E_MUXER_REFUSED = platform::ItfError(0x6112),
  TESK_REMUX_E_VIDEO_KIND = platform::ItfError(0x6113),
  TESK_REMUX_E_MP4_LIBRARY = platform::ItfError(0x6999),
};

enum TeskRemuxerEngineStatus : DWORD {
  TeskRemuxerEngineStatus_FileParseStart = 1,
  TeskRemuxerEngineStatus_FileParseDone = 2,
  TeskRemuxerEngineStatus_InOutSearchStart = 3,
  TeskRemuxerEngineStatus_InOutSearchDone = 4,
  TeskRemuxerEngineStatus_RemuxStart = 5,
  TeskRemuxerEngineStatus_RemuxProgress = 6,    // value: per mille, 0 to 1000
  TeskRemuxerEngineStatus_RemuxThroughput = 7,  // value: bytes since the last report, parameter: milliseconds
  TeskRemuxerEngineStatus_RemuxDone = 8,
  TeskRemuxerEngineStatus_RemuxErrorStop = 9,  // value: the failure
  TeskRemuxerEngineStatus_RemuxAbort = 10,
  TeskRemuxerEngineStatus_ClosingProgress = 11,  // value: per mille
};

// GetState's value. A run ends in 3, 4 or 5 after its final status (8, 9
// or 10) was sent.
enum TeskRemuxerEngineState : INT {
  TeskRemuxerEngineState_Created = -1,
  TeskRemuxerEngineState_Starting = 0,
  TeskRemuxerEngineState_Running = 1,
  TeskRemuxerEngineState_Paused = 2,
  TeskRemuxerEngineState_Done = 3,
  TeskRemuxerEngineState_Error = 4,
  TeskRemuxerEngineState_Aborted = 5,
};

using TeskRemuxerEngineStatusCallback = HRESULT (*)(DWORD status, INT value, INT64 parameter, void* context);

struct ITeskFileRemuxerEngine : IUnknown {
  [[nodiscard]] virtual HRESULT SetStatusCallback(TeskRemuxerEngineStatusCallback callback, void* context) noexcept = 0;
  // The source's duration in 27 MHz ticks; E_NOINTERFACE for a plain copy.
  [[nodiscard]] virtual HRESULT GetDuration(INT64* duration) noexcept = 0;
  // Ends an earlier run, then starts a new one with the same settings.
  [[nodiscard]] virtual HRESULT Start() noexcept = 0;
  [[nodiscard]] virtual HRESULT Pause() noexcept = 0;
  [[nodiscard]] virtual HRESULT Resume() noexcept = 0;
  // Ends the run and waits for its thread; S_OK also without a run.
  virtual HRESULT Stop() noexcept = 0;
  // Files are split near this size: 95 % of it up to 100 MiB, 5 MiB less
  // above; 0 or less for no splitting. Before Start.
  virtual HRESULT SetSplitSize(INT64 bytes) noexcept = 0;
  virtual INT GetState() noexcept = 0;
  virtual INT GetResultOutputFileCount() noexcept = 0;
  // The engine's own copy, valid until the next Start or its destruction.
  [[nodiscard]] virtual HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept = 0;

 protected:
  ~ITeskFileRemuxerEngine() = default;
};
PLATFORM_INTERFACE_ID(ITeskFileRemuxerEngine, "0A26F73C-F64A-4939-83DD-C9CFBAE8040E");

// The remuxers. IN and OUT are 27 MHz ticks from the source's start (-1:
// not set); margins are never negative. The container record is copied
// whole at the call.
struct ITeskMp4FileRemuxer : IUnknown {
  virtual HRESULT SetLogger(ITeskLogger* logger) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetSourceFile(const wchar_t* path, INT64 in, INT64 out) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOutputParam(const wchar_t* path, INT overwrite,
                                               const TeskMp4ContainerParam* param) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetInOutMargin(INT64 inMargin, INT64 outMargin) noexcept = 0;
  [[nodiscard]] virtual HRESULT PrepareFileRemux(ITeskFileRemuxerEngine** engine) noexcept = 0;

 protected:
  ~ITeskMp4FileRemuxer() = default;
};
PLATFORM_INTERFACE_ID(ITeskMp4FileRemuxer, "910DCD9A-AD71-4C6C-BA8F-526263B177AD");

struct ITeskMptsFileRemuxer : IUnknown {
  virtual HRESULT SetLogger(ITeskLogger* logger) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetSourceFile(const wchar_t* path, INT64 in, INT64 out) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOutputParam(const wchar_t* path, INT overwrite,
                                               const TeskMptsContainerParam* param) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetInOutMargin(INT64 inMargin, INT64 outMargin) noexcept = 0;
  [[nodiscard]] virtual HRESULT PrepareFileRemux(ITeskFileRemuxerEngine** engine) noexcept = 0;

 protected:
  ~ITeskMptsFileRemuxer() = default;
};
PLATFORM_INTERFACE_ID(ITeskMptsFileRemuxer, "306C4B12-0F4B-49B6-9F28-A8B5A11DB453");

// The remuxers' extensions, each asked for on the remuxer itself.
// Audio level in tenths of a decibel, 0 for unchanged.
struct ITeskMp4FileRemuxer2 : IUnknown {
  virtual HRESULT SetAudioLevel(INT level) noexcept = 0;

 protected:
  ~ITeskMp4FileRemuxer2() = default;
};
PLATFORM_INTERFACE_ID(ITeskMp4FileRemuxer2, "D1A66EA5-C4DA-41D3-AC78-C9A454EF8780");

struct ITeskMp4FileRemuxer3 : IUnknown {
  [[nodiscard]] virtual HRESULT SetAudioChannelMapping(const RovaAudioChannelMapping* mapping) noexcept = 0;

 protected:
  ~ITeskMp4FileRemuxer3() = default;
};
PLATFORM_INTERFACE_ID(ITeskMp4FileRemuxer3, "ECE6B5FA-7EBA-4785-A6B7-C1BDC0F690DA");

struct ITeskMp4FileRemuxer4 : IUnknown {
  [[nodiscard]] virtual HRESULT SetIgnoreVideo(INT ignore) noexcept = 0;
  virtual HRESULT SetIgnoreAudio(INT ignore) noexcept = 0;

 protected:
  ~ITeskMp4FileRemuxer4() = default;
};
PLATFORM_INTERFACE_ID(ITeskMp4FileRemuxer4, "3903163F-54C6-4EFF-B8F3-5D5903DAD843");

struct ITeskMp4FileRemuxer5 : IUnknown {
  // Output files are numbered from sequence on.
  [[nodiscard]] virtual HRESULT SetOutputParamWithSequence(const wchar_t* path, INT sequence, INT overwrite,
                                                           const TeskMp4ContainerParam* param) noexcept = 0;

 protected:
  ~ITeskMp4FileRemuxer5() = default;
};
PLATFORM_INTERFACE_ID(ITeskMp4FileRemuxer5, "DF914BCA-4B8D-4AEB-8CA9-FD502286BBFD");

struct ITeskMptsFileRemuxer2 : IUnknown {
  virtual HRESULT SetAudioLevel(INT level) noexcept = 0;

 protected:
  ~ITeskMptsFileRemuxer2() = default;
};
PLATFORM_INTERFACE_ID(ITeskMptsFileRemuxer2, "FAE1ACAB-09AF-4F2C-8CCE-E1A3527576B7");

struct ITeskMptsFileRemuxer3 : IUnknown {
  [[nodiscard]] virtual HRESULT SetAudioChannelMapping(const RovaAudioChannelMapping* mapping) noexcept = 0;

 protected:
  ~ITeskMptsFileRemuxer3() = default;
};
PLATFORM_INTERFACE_ID(ITeskMptsFileRemuxer3, "D48C0CA0-96DE-47C9-A620-565C7F1D88C0");

struct ITeskMptsFileRemuxer4 : IUnknown {
  [[nodiscard]] virtual HRESULT SetIgnoreVideo(INT ignore) noexcept = 0;
  virtual HRESULT SetIgnoreAudio(INT ignore) noexcept = 0;

 protected:
  ~ITeskMptsFileRemuxer4() = default;
};
PLATFORM_INTERFACE_ID(ITeskMptsFileRemuxer4, "DAAEB464-C348-43B1-B6B5-202C5D7F1457");

struct ITeskMptsFileRemuxer5 : IUnknown {
  // Output files are numbered from sequence on.
  [[nodiscard]] virtual HRESULT SetOutputParamWithSequence(const wchar_t* path, INT sequence, INT overwrite,
                                                           const TeskMptsContainerParam* param) noexcept = 0;

 protected:
  ~ITeskMptsFileRemuxer5() = default;
};
PLATFORM_INTERFACE_ID(ITeskMptsFileRemuxer5, "FF8A459A-6A5B-4849-9EC5-F9B4BCC06BA9");

// The copiers take no parameter record: a non-null one is E_INVALIDARG.
// The partial copier keeps the byte range of IN to OUT; the generic copier
// copies the whole file.
struct ITeskMptsFilePartialCopier : IUnknown {
  virtual HRESULT SetLogger(ITeskLogger* logger) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetSourceFile(const wchar_t* path, INT64 in, INT64 out) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOutputParam(const wchar_t* path, INT overwrite, const void* param) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetInOutMargin(INT64 inMargin, INT64 outMargin) noexcept = 0;
  [[nodiscard]] virtual HRESULT PrepareFileCopy(ITeskFileRemuxerEngine** engine) noexcept = 0;

 protected:
  ~ITeskMptsFilePartialCopier() = default;
};
PLATFORM_INTERFACE_ID(ITeskMptsFilePartialCopier, "8A017D15-078F-4C5E-9E1F-59570D6BE350");

struct ITeskMptsFilePartialCopier2 : IUnknown {
  [[nodiscard]] virtual HRESULT SetOutputParamWithSequence(const wchar_t* path, INT sequence, INT overwrite,
                                                           const void* param) noexcept = 0;

 protected:
  ~ITeskMptsFilePartialCopier2() = default;
};
PLATFORM_INTERFACE_ID(ITeskMptsFilePartialCopier2, "B1AE23FE-E977-4D05-8B13-9FF07EF423BC");

struct ITeskGenericFileCopier : IUnknown {
  virtual HRESULT SetLogger(ITeskLogger* logger) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetSourceFile(const wchar_t* path, INT64 in, INT64 out) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOutputParam(const wchar_t* path, INT overwrite, const void* param) noexcept = 0;
  [[nodiscard]] virtual HRESULT PrepareFileCopy(ITeskFileRemuxerEngine** engine) noexcept = 0;

 protected:
  ~ITeskGenericFileCopier() = default;
};
PLATFORM_INTERFACE_ID(ITeskGenericFileCopier, "59BF42F4-2CFF-49B8-A353-99D66E59DF3F");

struct ITeskGenericFileCopier2 : IUnknown {
  [[nodiscard]] virtual HRESULT SetOutputParamWithSequence(const wchar_t* path, INT sequence, INT overwrite,
                                                           const void* param) noexcept = 0;

 protected:
  ~ITeskGenericFileCopier2() = default;
};
PLATFORM_INTERFACE_ID(ITeskGenericFileCopier2, "23B912B5-EEB5-4D60-BD01-EB6B0900C79F");
