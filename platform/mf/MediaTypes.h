/*
 * Builds its GUID constants at compile time, so that types can be described and compared by value.
 * SourceReader stores attributes in a MediaType under these keys, and AudioEncoderTransform reads
 * the same keys back to accept or refuse a type. Subtypes that share the common GUID tail are made
 * by FourCCSubtype from a FourCC or a numeric tag; the others are written out in full.
 */
#pragma once
// The Media Foundation attribute keys, type values and result codes the
// source reader hands out and the audio encoder transform takes, with the
// values Windows gives them.

#include "platform/com/Guid.h"
#include "platform/com/Result.h"

namespace platform::mf {

// A media subtype made from a FourCC or a WAVE format tag.
constexpr GUID FourCCSubtype(std::uint32_t fourCC) {
  // Only the first field varies. Tag 0x0001 gives 00000001-0000-0010-8000-00AA00389B71, and a code
  // of 0 is what the source reader uses for a codec it has no subtype for.
  return GUID{fourCC, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

constexpr std::uint32_t MakeFourCC(char a, char b, char c, char d) {
  // The first character lands in the lowest byte: 'v', 'i', 'd', 's' gives 0x73646976. Going
  // through unsigned char keeps a character above 0x7F from spreading its sign over the other
  // bytes.
  return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}

inline constexpr GUID MF_MT_MAJOR_TYPE{0x48eba18e, 0xf8c9, 0x4687, {0xbf, 0x11, 0x0a, 0x74, 0xc9, 0xf9, 0x6a, 0x8f}};
inline constexpr GUID MF_MT_SUBTYPE{0xf7e34c9a, 0x42e8, 0x4714, {0xb7, 0x4b, 0xcb, 0x29, 0xd7, 0x2c, 0x35, 0xe5}};
// A 64-bit value with the width in the upper 32 bits and the height in the lower.
inline constexpr GUID MF_MT_FRAME_SIZE{0x1652c33d, 0xd6b2, 0x4012, {0xb8, 0x34, 0x72, 0x03, 0x08, 0x49, 0xa3, 0x7d}};
// Packed like the frame size, numerator above denominator: 30000 over 1001 keeps the rate exact.
inline constexpr GUID MF_MT_FRAME_RATE{0xc459a2e8, 0x3d2c, 0x4e44, {0xb1, 0x32, 0xfe, 0xe5, 0x15, 0x6c, 0x7b, 0xb0}};
// Horizontal part in the upper half, vertical in the lower.
inline constexpr GUID MF_MT_PIXEL_ASPECT_RATIO{
    0xc6376a1e, 0x8d0a, 0x4027, {0xbe, 0x45, 0x6d, 0x9a, 0x0a, 0xd3, 0x9b, 0xb6}};
inline constexpr GUID MF_MT_INTERLACE_MODE{
    0xe2724bb8, 0xe676, 0x4806, {0xb4, 0xb2, 0xa8, 0xd6, 0xef, 0xb4, 0x4c, 0xcd}};
// In bits per second, unlike MF_MT_AUDIO_AVG_BYTES_PER_SECOND, which the encoder multiplies by 8.
inline constexpr GUID MF_MT_AVG_BITRATE{0x20332624, 0xfb0d, 0x4d9e, {0xbd, 0x0d, 0xcb, 0xf6, 0x78, 0x6c, 0x10, 0x2e}};
inline constexpr GUID MF_MT_VIDEO_PRIMARIES{
    0xdbfbe4d7, 0x0740, 0x4ee0, {0x81, 0x92, 0x85, 0x0a, 0xb0, 0xe2, 0x19, 0x35}};
inline constexpr GUID MF_MT_TRANSFER_FUNCTION{
    0x5fb0fce9, 0xbe5c, 0x4935, {0xa8, 0x11, 0xec, 0x83, 0x8f, 0x8e, 0xed, 0x93}};
inline constexpr GUID MF_MT_YUV_MATRIX{0x3e23d450, 0x2c75, 0x4d25, {0xa0, 0x0e, 0xb9, 0x16, 0x70, 0xd1, 0x23, 0x27}};
// The source reader writes 1 for full range (0 to 255) and 2 for limited range (16 to 235).
inline constexpr GUID MF_MT_VIDEO_NOMINAL_RANGE{
    0xc21b8ee5, 0xb956, 0x4071, {0x8d, 0xaf, 0x32, 0x5e, 0xdf, 0x5c, 0xab, 0x11}};
inline constexpr GUID MF_MT_AUDIO_NUM_CHANNELS{
    0x37e48bf5, 0x645e, 0x4c5b, {0x89, 0xde, 0xad, 0xa9, 0xe2, 0x9b, 0x69, 0x6a}};
inline constexpr GUID MF_MT_AUDIO_SAMPLES_PER_SECOND{
    0x5faeeae7, 0x0290, 0x4c31, {0x9e, 0x8a, 0xc5, 0x34, 0xf6, 0x8d, 0x9d, 0xba}};
inline constexpr GUID MF_MT_AUDIO_BITS_PER_SAMPLE{
    0xf2deb57f, 0x40fa, 0x4764, {0xaa, 0x33, 0xed, 0x4f, 0x2d, 0x1f, 0xf6, 0x69}};
inline constexpr GUID MF_MT_AAC_PAYLOAD_TYPE{
    0xbfbabe79, 0x7434, 0x4d1c, {0x94, 0xf0, 0x72, 0xa3, 0xb9, 0xe1, 0x71, 0x88}};
// Bytes in one block: for PCM, one sample of every channel, so 16-bit stereo has 4.
inline constexpr GUID MF_MT_AUDIO_BLOCK_ALIGNMENT{
    0x322de230, 0x9eeb, 0x43bd, {0xab, 0x7a, 0xff, 0x41, 0x22, 0x51, 0x54, 0x1d}};
inline constexpr GUID MF_MT_AUDIO_AVG_BYTES_PER_SECOND{
    0x1aab75c8, 0xcfef, 0x451c, {0xab, 0x95, 0xac, 0x03, 0x4b, 0x8e, 0x17, 0x31}};
// A presentation attribute rather than a media type one; Windows gives the duration in 100 ns
// units.
inline constexpr GUID MF_PD_DURATION{0x6c990d33, 0xbb8e, 0x477a, {0x85, 0x98, 0x0d, 0x5d, 0x96, 0xfc, 0xd8, 0x8a}};

inline constexpr GUID MFMediaType_Video = FourCCSubtype(MakeFourCC('v', 'i', 'd', 's'));
inline constexpr GUID MFMediaType_Audio = FourCCSubtype(MakeFourCC('a', 'u', 'd', 's'));

inline constexpr GUID MFVideoFormat_H264 = FourCCSubtype(MakeFourCC('H', '2', '6', '4'));
// The _ES subtypes mark elementary streams whose samples need not hold whole pictures; this one
// has a GUID of its own, while the HEVC one follows the FourCC pattern.
inline constexpr GUID MFVideoFormat_H264_ES{
    0x3f40f4f0, 0x5622, 0x4ff8, {0xb6, 0xd8, 0xa1, 0x7a, 0x58, 0x4b, 0xee, 0x5e}};
inline constexpr GUID MFVideoFormat_H265 = FourCCSubtype(MakeFourCC('H', '2', '6', '5'));
inline constexpr GUID MFVideoFormat_HEVC = FourCCSubtype(MakeFourCC('H', 'E', 'V', 'C'));
inline constexpr GUID MFVideoFormat_HEVC_ES = FourCCSubtype(MakeFourCC('H', 'E', 'V', 'S'));
inline constexpr GUID MFVideoFormat_VP80 = FourCCSubtype(MakeFourCC('V', 'P', '8', '0'));
inline constexpr GUID MFVideoFormat_VP90 = FourCCSubtype(MakeFourCC('V', 'P', '9', '0'));
inline constexpr GUID MFVideoFormat_AV1 = FourCCSubtype(MakeFourCC('A', 'V', '0', '1'));
inline constexpr GUID MFVideoFormat_MP4V = FourCCSubtype(MakeFourCC('M', 'P', '4', 'V'));
inline constexpr GUID MFVideoFormat_MJPG = FourCCSubtype(MakeFourCC('M', 'J', 'P', 'G'));

inline constexpr GUID MFAudioFormat_PCM = FourCCSubtype(0x0001);
inline constexpr GUID MFAudioFormat_AAC = FourCCSubtype(0x1610);
inline constexpr GUID MFAudioFormat_MP3 = FourCCSubtype(0x0055);
inline constexpr GUID MFAudioFormat_MPEG = FourCCSubtype(0x0050);
inline constexpr GUID MFAudioFormat_Opus = FourCCSubtype(0x704F);
inline constexpr GUID MFAudioFormat_FLAC = FourCCSubtype(0xF1AC);
// IMA ADPCM (WAVE format tag 0x0011), which Windows names by its tag alone.
inline constexpr GUID MFAudioFormat_ImaAdpcm = FourCCSubtype(0x0011);
// Does not share the common tail, so FourCCSubtype cannot make it.
inline constexpr GUID MFAudioFormat_Dolby_AC3{
    0xe06d802c, 0xdb46, 0x11cf, {0xb4, 0xd1, 0x00, 0x80, 0x5f, 0x6c, 0xbb, 0xea}};
inline constexpr GUID MFAudioFormat_Vorbis{
    0x8d2fd10b, 0x5841, 0x4a6b, {0x89, 0x05, 0x58, 0x8f, 0xec, 0x1a, 0xde, 0xd9}};

// MF_MT_INTERLACE_MODE values.
constexpr std::uint32_t MFVideoInterlace_Progressive = 2;
// Upper or lower first follows the order in which the fields are shown, not the order in which
// they are coded.
constexpr std::uint32_t MFVideoInterlace_FieldInterleavedUpperFirst = 3;
constexpr std::uint32_t MFVideoInterlace_FieldInterleavedLowerFirst = 4;

// MF_MT_AAC_PAYLOAD_TYPE: each sample an ADTS frame.
constexpr std::uint32_t kAacPayloadAdts = 1;

// The source reader's stream selectors and sample flags.
constexpr std::uint32_t MF_SOURCE_READER_FIRST_VIDEO_STREAM = 0xFFFFFFFC;
// Selectors sit at the top of the 32-bit range, away from plain stream numbers counted from 0.
constexpr std::uint32_t MF_SOURCE_READER_FIRST_AUDIO_STREAM = 0xFFFFFFFD;
// Comes with a successful result and no sample, so a reading loop has to test the flag as well as
// the HRESULT.
constexpr std::uint32_t MF_SOURCE_READERF_ENDOFSTREAM = 0x2;

// The ordinary end of an output loop: feed more input and ask again.
constexpr HRESULT MF_E_TRANSFORM_NEED_MORE_INPUT = static_cast<HRESULT>(0xC00D6D72);
constexpr HRESULT MF_E_TRANSFORM_TYPE_NOT_SET = static_cast<HRESULT>(0xC00D6D60);
// The key is absent; a key that holds a value of another type gives MF_E_INVALIDTYPE instead.
constexpr HRESULT MF_E_ATTRIBUTENOTFOUND = static_cast<HRESULT>(0xC00D36E6);
constexpr HRESULT MF_E_INVALIDSTREAMNUMBER = static_cast<HRESULT>(0xC00D36B3);
constexpr HRESULT MF_E_INVALIDTYPE = static_cast<HRESULT>(0xC00D36B4);

}  // namespace platform::mf
