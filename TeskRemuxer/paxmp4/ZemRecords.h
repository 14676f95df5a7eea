#pragma once
// What the remux engine hands the multiplexer library: the output, stream
// and sample records filled from the container settings, the source
// engine's stream descriptions and the 27 MHz sample times, and the remux
// codes of the library's failures.

#include <cstdint>

#include "TeskRemuxer/streams/DemuxRecords.h"
#include "ZemMuxer.h"

// The short layout: MP4, the option flags by fastStart, no size split.
tagZemSystemStreamInfo RemuxZemSystemInfo(const wchar_t* path, bool fastStart, ZemStatusCallback callback,
                                          void* context);

// False for a kind other than MPEG-2 video (3) or H.264 (10). A 1088-line
// picture 1920 or 1440 wide shows 1080 lines. A display aspect ratio with a
// zero side is taken as 1:1 and written back so, the sample aspect ratio
// follows from the display one and the shown size, and the frame rate from
// the average frame duration (the common NTSC and PAL rates exactly); the
// duration is the section length in 90 kHz, 0 when it is not known.
[[nodiscard]] bool RemuxZemVideoInfo(std::int32_t mediaType, RemuxVideoInfo& description, tagZemVideoStreamInfo& out);

// The frame rate numerator and denominator of an average frame duration in
// 100 ns units; 0/1 for a duration that is not positive.
void RemuxZemFrameRate(std::int64_t duration, std::uint32_t& numerator, std::uint32_t& denominator);

tagZemAudioStreamInfo RemuxZemAudioInfo(const RemuxAudioInfo& description);

// 90 kHz from the 27 MHz start time, truncating; at least 1, since the
// library reads 0 as no time.
tagZemMediaSample RemuxZemSample(bool video, std::int64_t time27MHz, const BYTE* data, UINT length);

// Disk full to TESK_REMUX_E_DISK_FULL, a write fault to TESK_REMUX_E_WRITE,
// any other failure to TESK_REMUX_E_MP4_LIBRARY.
[[nodiscard]] HRESULT RemuxZemCode(HRESULT failure);
