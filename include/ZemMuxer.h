#pragma once
// The records and status values of the multiplexer library: output
// parameters, stream descriptions, one access unit, a chapter, and the
// values its status callback receives. Plain records with natural
// alignment; the library copies what it keeps.

#include <cstddef>
#include <cstdint>

#include "platform/com/Result.h"

using ZemStatusCallback = int (*)(void* context, std::int32_t status, std::uint64_t value);

// Output parameters; Flags bit ZemMuxerOption_LongLayout selects the
// 112-byte layout, else the first 48 bytes are read.
struct tagZemSystemStreamInfo {
  const wchar_t* pOutputPath;
  std::uint32_t OutputType;
  std::uint32_t Flags;
  ZemStatusCallback pfnStatus;
  void* pStatusContext;
  std::uint32_t SplitSizeKB;
  std::uint32_t SplitNaming;
  std::uint32_t Mp4ExtraValue;
  std::uint32_t Unused44;
  std::uint64_t FreeSpaceReserve;  // long layout only; 0 = 64 MiB
  std::uint8_t Reserved[56];
};
constexpr std::size_t kZemSystemStreamInfoShortSize = 48;
static_assert(sizeof(tagZemSystemStreamInfo) == 112);
static_assert(offsetof(tagZemSystemStreamInfo, OutputType) == 8);
static_assert(offsetof(tagZemSystemStreamInfo, pfnStatus) == 16);
static_assert(offsetof(tagZemSystemStreamInfo, SplitSizeKB) == 32);
static_assert(offsetof(tagZemSystemStreamInfo, Mp4ExtraValue) == 40);
static_assert(offsetof(tagZemSystemStreamInfo, FreeSpaceReserve) == 48);

enum ZemOutputType : std::uint32_t {
  ZemOutput_Mp4 = 16,
  ZemOutput_Mp4System = 5120,
  ZemOutput_ProgramStream = 4736,
  ZemOutput_TransportStream = 4800,
};

enum ZemMuxerOptionFlags : std::uint32_t {
  ZemMuxerOption_CloseAtSplit = 0x1,
  ZemMuxerOption_NoFastStart = 0x2,
  ZemMuxerOption_StartAlignment = 0x10,
  ZemMuxerOption_ClearFrameTypes = 0x20,
  ZemMuxerOption_NoCompositionOffsets = 0x40,
  ZemMuxerOption_Chapters = 0x80,
  ZemMuxerOption_NoSizeSplit = 0x100,
  ZemMuxerOption_FrameJoining = 0x200,
  ZemMuxerOption_LargeMediaHeaders = 0x800,
  ZemMuxerOption_LongLayout = 0x1000,
};

struct tagZemVideoStreamInfo {
  std::uint32_t Size;
  std::uint32_t StreamId;
  std::uint32_t VideoType;
  std::uint32_t VideoSubtype;
  std::int32_t Unused16;
  std::uint32_t Interlace;
  std::uint32_t CodedWidth;
  std::uint32_t CodedHeight;
  std::uint32_t DisplayWidth;
  std::uint32_t DisplayHeight;
  std::uint32_t BitRate;
  std::uint32_t AspectX;
  std::uint32_t AspectY;
  std::uint32_t FrameRateNumerator;
  std::uint32_t FrameRateDenominator;
  std::uint32_t Unused60;
  std::uint64_t Duration;  // 90 kHz, 0 = unknown
  std::uint32_t Unused72;
  std::uint32_t Profile;
  std::uint32_t Level;
  std::uint32_t Unused84;
};
static_assert(sizeof(tagZemVideoStreamInfo) == 88);
static_assert(offsetof(tagZemVideoStreamInfo, FrameRateNumerator) == 52);
static_assert(offsetof(tagZemVideoStreamInfo, Duration) == 64);
static_assert(offsetof(tagZemVideoStreamInfo, Profile) == 76);

struct tagZemAudioStreamInfo {
  std::uint32_t Size;
  std::uint32_t StreamId;
  std::uint32_t Channels;
  std::uint32_t BitsPerSample;
  std::uint32_t SamplingRate;
  std::uint32_t BitRate;
  std::uint32_t AudioType;
  std::uint32_t AudioSubtype;
  std::uint8_t Unused32[24];
  std::uint64_t Duration;  // 90 kHz, 0 = unknown
  std::uint64_t Unused64;
};
static_assert(sizeof(tagZemAudioStreamInfo) == 72);
static_assert(offsetof(tagZemAudioStreamInfo, AudioType) == 24);
static_assert(offsetof(tagZemAudioStreamInfo, Duration) == 56);

constexpr std::uint32_t kZemAudioTypeAdts = 0x800;

struct tagZemMediaSample {
  std::uint32_t Size;
  std::uint32_t FrameType;    // 0 unknown, 1 I, 2 P, 3 B, 4 other; above 4 counts as 0
  std::int64_t Pts;           // 90 kHz, -1 = none
  std::int64_t Dts;           // 90 kHz, -1 = none; video only
  const std::uint8_t* pData;  // null ends the stream
  std::int32_t Length;
  // MP4: 90 kHz time, on the samples' time line, from which the file is
  // shown (the samples shown before it are decoded only); 0 = from its
  // first sample.
  std::uint32_t ShownFrom;
};
static_assert(sizeof(tagZemMediaSample) == 40);
static_assert(offsetof(tagZemMediaSample, pData) == 24);

struct tagZemChapterInfo {
  std::uint32_t Size;
  std::uint32_t Unused4;
  std::int64_t Start;  // 90 kHz
  const wchar_t* pTitle;
};
static_assert(sizeof(tagZemChapterInfo) == 24);

enum MuxStatus : std::int32_t {
  MuxStatus_Begin = 0,
  MuxStatus_Progress = 1,
  MuxStatus_Abort = 2,
  MuxStatus_Done = 3,
  MuxStatus_End = 4,
  MuxStatus_Error = 5,
  MuxStatus_NewFile = 6,
  MuxStatus_ClosingStart = 7,
  MuxStatus_ClosingProgress = 8,
  MuxStatus_Closed = 9,
  MuxStatus_ClosingCompleted = 10,
  MuxStatus_NextFileName = 11,
  MuxStatus_LogDetail = 12,
  MuxStatus_LogWarning = 14,
  MuxStatus_LogError = 15,
};

// The library's own results besides the standard and Win32 ones.
constexpr HRESULT ZEM_E_DISK_FULL = static_cast<HRESULT>(0x80070027);
constexpr HRESULT ZEM_E_WRITE_FAULT = static_cast<HRESULT>(0x8007001D);
constexpr HRESULT ZEM_E_NO_SAMPLE = static_cast<HRESULT>(0x80045009);

// The library's exports (ZemMuxer.so). A handle is live from ZemMuxerOpen
// to ZemMuxerClose; any other handle answers E_POINTER (Close: S_FALSE for
// null, E_POINTER for one it does not know). Exceptions inside open, add,
// start, put and chapter answer ZEM_E_EXCEPTION, inside flush and close
// ZEM_E_EXCEPTION_AT_END.
using ZemMuxerHandle = void*;
using ZemMuxerResult = HRESULT;
constexpr HRESULT ZEM_E_EXCEPTION = static_cast<HRESULT>(0x80045000);
constexpr HRESULT ZEM_E_EXCEPTION_AT_END = static_cast<HRESULT>(0x80045001);

extern "C" {
ZemMuxerResult ZemMuxerOpen(ZemMuxerHandle* handle, const tagZemSystemStreamInfo* info);
ZemMuxerResult ZemMuxerAddVideoStream(ZemMuxerHandle handle, int index, const tagZemVideoStreamInfo* info);
ZemMuxerResult ZemMuxerAddAudioStream(ZemMuxerHandle handle, int index, const tagZemAudioStreamInfo* info);
ZemMuxerResult ZemMuxerStart(ZemMuxerHandle handle);
ZemMuxerResult ZemMuxerPutVideoData(ZemMuxerHandle handle, int index, const tagZemMediaSample* sample);
ZemMuxerResult ZemMuxerPutAudioData(ZemMuxerHandle handle, int index, const tagZemMediaSample* sample);
ZemMuxerResult ZemMuxerSetChapter(ZemMuxerHandle handle, const tagZemChapterInfo* chapter);
// MP4: the 90 kHz time, on the samples' time line, until which the file is
// shown; the samples shown from it on are decoded only, for the ones before
// it that refer to them. Given after a sample was put; the last time given
// holds. E_NOTIMPL for another output.
ZemMuxerResult ZemMuxerSetShownUntil(ZemMuxerHandle handle, std::int64_t time);
ZemMuxerResult ZemMuxerFlush(ZemMuxerHandle handle);
ZemMuxerResult ZemMuxerClose(ZemMuxerHandle handle);
}
