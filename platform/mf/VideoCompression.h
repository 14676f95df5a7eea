#pragma once
// The Video for Windows compression calls the encode engine makes, with the
// values Windows gives them: a compressor is opened by type and handler
// FourCC, asked for its output format and worst-case size, begun, fed one
// picture per ICCompress and ended. The compressors are those of the
// registry (platform/mf/VideoCompressor.h); a handler it lacks is a codec
// this machine does not have, and ICOpen answers null.
// A handle is used by one thread at a time; different handles are free.

#include "platform/mf/MediaTypes.h"
#include "platform/win/Types.h"

namespace platform::mf {

using LRESULT = LONG_PTR;
using DWORD_PTR = ULONG_PTR;

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct VideoCompressorSession;
using HIC = VideoCompressorSession*;

inline constexpr DWORD ICTYPE_VIDEO = MakeFourCC('v', 'i', 'd', 'c');
constexpr UINT ICMODE_COMPRESS = 1;

constexpr LRESULT ICERR_OK = 0;
constexpr LRESULT ICERR_UNSUPPORTED = -1;
constexpr LRESULT ICERR_BADFORMAT = -2;
constexpr LRESULT ICERR_MEMORY = -3;
constexpr LRESULT ICERR_INTERNAL = -4;
constexpr LRESULT ICERR_BADHANDLE = -8;
constexpr LRESULT ICERR_ERROR = -100;

constexpr UINT ICM_USER = 0x4000;
constexpr UINT ICM_COMPRESS_GET_FORMAT = ICM_USER + 4;
constexpr UINT ICM_COMPRESS_GET_SIZE = ICM_USER + 5;
constexpr UINT ICM_COMPRESS_BEGIN = ICM_USER + 7;
constexpr UINT ICM_COMPRESS_END = ICM_USER + 9;

// The flag ICCompress gives back for a picture that decodes on its own.
constexpr DWORD AVIIF_KEYFRAME = 0x10;

// Null when no compressor of that type and handler is installed or the
// mode is not ICMODE_COMPRESS.
HIC ICOpen(DWORD fccType, DWORD fccHandler, UINT mode);
LRESULT ICClose(HIC compressor);
// The compression messages above, with the two arguments Windows gives
// them; ICERR_UNSUPPORTED for any other message.
LRESULT ICSendMessage(HIC compressor, UINT message, DWORD_PTR first, DWORD_PTR second);
// One picture: input's pixels into output's buffer, which the caller sized
// by ICM_COMPRESS_GET_SIZE; output->biSizeImage becomes the compressed
// length. The chunk id, frame number, frame size, quality and previous
// picture are taken as Windows takes them and not needed here.
DWORD ICCompress(HIC compressor, DWORD flags, BITMAPINFOHEADER* output, void* outputData, const BITMAPINFOHEADER* input,
                 const void* inputData, DWORD* chunkId, DWORD* outputFlags, LONG frameNumber, DWORD frameSize,
                 DWORD quality, const BITMAPINFOHEADER* previousFormat, const void* previousData);

// The message shapes Windows wraps ICSendMessage in. With a null output,
// ICCompressGetFormat answers the size the output format needs.
inline LRESULT ICCompressGetFormat(HIC compressor, const BITMAPINFOHEADER* input, BITMAPINFOHEADER* output) {
  return ICSendMessage(compressor, ICM_COMPRESS_GET_FORMAT, reinterpret_cast<DWORD_PTR>(input),
                       reinterpret_cast<DWORD_PTR>(output));
}
inline LRESULT ICCompressGetSize(HIC compressor, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output) {
  return ICSendMessage(compressor, ICM_COMPRESS_GET_SIZE, reinterpret_cast<DWORD_PTR>(input),
                       reinterpret_cast<DWORD_PTR>(output));
}
inline LRESULT ICCompressBegin(HIC compressor, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output) {
  return ICSendMessage(compressor, ICM_COMPRESS_BEGIN, reinterpret_cast<DWORD_PTR>(input),
                       reinterpret_cast<DWORD_PTR>(output));
}
inline LRESULT ICCompressEnd(HIC compressor) { return ICSendMessage(compressor, ICM_COMPRESS_END, 0, 0); }

}  // namespace platform::mf
