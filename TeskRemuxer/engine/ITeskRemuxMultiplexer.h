#pragma once
// The contract of a remux run's multiplexer: the source engine opens it,
// declares the streams, feeds it one access unit at a time with its sample
// record, asks it to start the next numbered file at a split, queries the
// files written and closes it. Times in the sample records are 27 MHz ticks.
//
// Threads: driven by the engine's remux thread only.

#include <cstdint>

#include "TeskRemuxer.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"

struct SAMPLE_INFO;

struct ITeskRemuxMultiplexer : IUnknown {
  // containerParam is a TeskMp4ContainerParam or a TeskMptsContainerParam,
  // by the implementation; it is copied.
  [[nodiscard]] virtual HRESULT Open(const wchar_t* basePath, INT sequence, INT overwrite,
                                     const void* containerParam) noexcept = 0;
  // video is the 384-byte video description, audio the 52-byte audio one.
  [[nodiscard]] virtual HRESULT AddDemuxVideoInfo(INT mediaType, const void* video) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddDemuxAudioInfo(INT mediaType, const void* audio) noexcept = 0;
  // 1 when the unit was not taken.
  [[nodiscard]] virtual HRESULT SetVideoEsBuffer(const SAMPLE_INFO* sample, const BYTE* data, UINT length,
                                                 UINT chunkFlags) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAudioEsBuffer(const SAMPLE_INFO* sample, const BYTE* data, UINT length) noexcept = 0;
  [[nodiscard]] virtual HRESULT Start() noexcept = 0;
  [[nodiscard]] virtual HRESULT Close() noexcept = 0;
  // Ends the current file without keeping it, for a run that failed or was
  // stopped: what was written is removed and an old file of its name stays.
  // S_OK, also when no file is open.
  [[nodiscard]] virtual HRESULT Abandon() noexcept = 0;
  [[nodiscard]] virtual HRESULT ResetForSplit() noexcept = 0;
  // 0 when unknown.
  virtual std::int64_t GetCurrentOutputFileSize() noexcept = 0;
  // The texts stay owned by the multiplexer.
  [[nodiscard]] virtual HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept = 0;
  virtual INT GetResultOutputFileCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept = 0;

 protected:
  ~ITeskRemuxMultiplexer() = default;
};
PLATFORM_INTERFACE_ID(ITeskRemuxMultiplexer, "0CC9DEFB-3C19-4F8C-A25A-0B513FF35338");

// Offered by multiplexers whose closing reports progress.
struct ITeskRemuxMultiplexer2 : IUnknown {
  [[nodiscard]] virtual HRESULT Close(INT abort, TeskRemuxerEngineStatusCallback callback, void* context) noexcept = 0;

 protected:
  ~ITeskRemuxMultiplexer2() = default;
};
PLATFORM_INTERFACE_ID(ITeskRemuxMultiplexer2, "E85C0432-8AFB-488B-B557-604DE3500F26");

// Offered by multiplexers that take H.264 and HEVC units whose chunk flags
// hold DMUX_CHUNK_LENGTH_PREFIXED as well as units with start codes; asking
// for it is the whole question.
struct ITeskRemuxMultiplexer3 : IUnknown {
 protected:
  ~ITeskRemuxMultiplexer3() = default;
};
PLATFORM_INTERFACE_ID(ITeskRemuxMultiplexer3, "6F1C2B7E-4D0A-4E58-9B3C-2A7D5E81C4F9");
