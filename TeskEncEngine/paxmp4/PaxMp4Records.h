#pragma once
// What the engine hands the multiplexer library: the output, stream and
// sample records filled from the container settings, the encoders' formats
// and the engine's 27 MHz times, and the engine codes of the library's
// failures.

#include "RovaAudio.h"
#include "RovaVideoInfo.h"
#include "TeskCodecType.h"
#include "ZemMuxer.h"

constexpr std::uint32_t kPaxMp4FlagsFastStart = 0x135;
constexpr std::uint32_t kPaxMp4FlagsMovieAtEnd = 0x137;

// The short layout: MP4, the flags by fastStart, no size split.
tagZemSystemStreamInfo PaxMp4SystemInfo(const wchar_t* path, bool fastStart, ZemStatusCallback callback, void* context);

// False for a codec other than MPEG-2 video or H.264. A 1088-line picture
// 1920 or 1440 wide shows 1080 lines; the pixel aspect ratio follows from
// the display aspect ratio and the shown size (0:0 when that ratio is 0:0).
// The duration is the job's expected one in 90 kHz, 0 when it is not known.
bool PaxMp4VideoInfo(TeskCodecType codec, IRovaVideoInfo* format, INT bitrate, INT expectedDurationMs,
                     tagZemVideoStreamInfo& out);

// ADTS AAC of the source's rate and depth; only the first channel pair is
// written, so at most two channels are declared.
tagZemAudioStreamInfo PaxMp4AudioInfo(IRovaAudioInfo* format, INT bitrate);

// The 90 kHz presentation time of a 27 MHz time, one second later.
constexpr std::int64_t PaxMp4Pts(std::int64_t time27MHz) { return (time27MHz + 27000000) / 300; }

tagZemMediaSample PaxMp4Sample(bool video, std::int64_t time27MHz, const BYTE* data, UINT length);

// Disk full to TESK_E_DISK_FULL, a write fault to TESK_E_WRITE_FILE, any
// other failure to TESK_E_MUXER_REFUSED.
HRESULT PaxMp4EngineCode(HRESULT failure);
