#pragma once
// The choices the Windows Media stream encoders make before a stream goes
// into the profile: the codec format, the quality and bitrate values, the
// pixel aspect ratio the samples carry and the uncompressed input format.
// The stand-in writer offers 'WMV2' only: when the wanted 'WMV3' or 'WVC1'
// is absent the first video format is taken and that is logged once per
// process; audio of more than two channels asks for the Professional
// format (tag 0x162), which is not offered.

#include <utility>

#include "TeskLogger.h"
#include "platform/wmf/WmProfile.h"

// EncodeQuality 1..7 as the video format's quality: 1 100, 2 80, 3 65,
// 5 35, 6 20, 7 0, anything else 50.
DWORD WmvQualityOfEncodeQuality(INT encodeQuality);
// The record's bitrate, or by height when 0: 2,000,000 up to 576 lines,
// 8,000,000 above.
INT WmvVideoBitrate(INT bitrate, INT height);
// "_VBRQUALITY": 0 and below become 1, above 100 become 100.
DWORD WmvVbrQuality(INT vbrQuality);
// The pixel aspect ratio (height x display numerator : width x display
// denominator) reduced; a term still above 255 makes the nearest ratio
// whose terms fit a byte. {1, 1} for a zero term.
std::pair<BYTE, BYTE> WmvPixelAspectRatio(UINT width, UINT height, UINT displayNumerator, UINT displayDenominator);
// The I420 input: rcSource and rcTarget the whole picture, 12 bits a pixel,
// AvgTimePerFrame = denominator x 10,000,000 / numerator.
platform::wmf::VIDEOINFOHEADER WmvInputVideoInfo(INT width, INT height, UINT rateNumerator, UINT rateDenominator);

// The first video format of the wanted subtype ('WVC1' with useWvc1, else
// 'WMV3'), else the first video format at all; TESK_E_WM_VIDEO_CODEC when
// there is none, a failing enumeration's result as it is.
[[nodiscard]] HRESULT ChooseWmvVideoFormat(const platform::wmf::WmProfileManager& manager, bool useWvc1,
                                           ITeskLogger* logger, platform::wmf::WmStreamConfig* chosen);
// Among the formats of the first codec that has any with the wanted tag
// (0x161 up to two channels, 0x162 above) and the input's rate, channels
// and bits: the one whose bitrate is nearest to bitrate, the first on a
// tie. TESK_E_WM_AUDIO_CODEC when there is none.
[[nodiscard]] HRESULT ChooseWmaFormat(const platform::wmf::WmProfileManager& manager,
                                      const platform::wmf::WAVEFORMATEX& input, INT bitrate,
                                      platform::wmf::WmStreamConfig* chosen);
