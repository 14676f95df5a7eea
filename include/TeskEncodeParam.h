#pragma once
// The settings records of an encode job, filled by the encode exporter and
// handed by pointer to a composite encoder's SetVideoEncodeParam,
// SetAudioEncodeParam and SetContainerParam. Every field is 32 bits (flags
// are 0 or non-zero, bitrates in bits per second) and every record ends in a
// reserved tail kept zero, so its size never changes: whoever keeps settings
// copies the whole record over its own defaults. A record starts all zero.
// The caller owns the record; it is read during the call, except that the
// hardware back ends write UsedEncodeDevice into the video record they are
// given.

#include "platform/win/Types.h"

// File-name extensions are held in the record, with the dot and terminated
// (".mp4").
constexpr int TESK_FILE_EXT_LENGTH = 16;

// H.264.
struct TeskAvcEncodeParam {
  INT RateControlMode = 0;  // 0 constant bitrate, 2 constant quantiser, other values variable bitrate
  INT Bitrate = 0;
  INT MaxBitrate = 0;  // peak of variable bitrate
  INT Profile = 0;     // 2 Baseline, 3 Main, other values High
  INT Level = 0;       // ten times the level number, 9 for level 1b; other values let the encoder choose
  INT bUseD3dAllocator = 0;
  INT EncodeDevice = 0;      // 0 software, 1 Quick Sync, 2 NVENC, 3 AMF
  INT UsedEncodeDevice = 0;  // written by the hardware back ends: the device in use
  INT EncodeQuality = 0;
  INT bUseCavlc = 0;
  INT GopNum = 0;  // 0 lets the back end choose
  INT bConvertVideoRange = 0;
  INT VideoRangeFull = 0;
  INT bConvertColorDescription = 0;
  INT ColorPrimaries = 0;  // colour description codes, 2 unspecified
  INT TransferCharacteristics = 0;
  INT MatrixCoefficients = 0;
  INT ConstantQP = 0;
  INT BitDepth = 0;  // 8 or 10
  INT SliceNum = 0;  // 0 lets the back end choose
  INT Reserved[60] = {};
};

// HEVC, MPEG-2, AV1 and VP9 share the H.264 fields without bUseCavlc. HEVC
// Profile 6 is Main 10 and 14 Main 4:2:2 10 (both force BitDepth 10), other
// values Main.
struct TeskVideoEncodeParam {
  INT RateControlMode = 0;
  INT Bitrate = 0;
  INT MaxBitrate = 0;
  INT Profile = 0;
  INT Level = 0;
  INT bUseD3dAllocator = 0;
  INT EncodeDevice = 0;
  INT UsedEncodeDevice = 0;
  INT EncodeQuality = 0;
  INT GopNum = 0;
  INT bConvertVideoRange = 0;
  INT VideoRangeFull = 0;
  INT bConvertColorDescription = 0;
  INT ColorPrimaries = 0;
  INT TransferCharacteristics = 0;
  INT MatrixCoefficients = 0;
  INT ConstantQP = 0;
  INT BitDepth = 0;
  INT SliceNum = 0;
  INT Reserved[61] = {};
};
struct TeskHevcEncodeParam : TeskVideoEncodeParam {};
struct TeskM2vEncodeParam : TeskVideoEncodeParam {};
struct TeskAv1EncodeParam : TeskVideoEncodeParam {};
struct TeskVp9EncodeParam : TeskVideoEncodeParam {};

struct TeskMJpegEncodeParam {
  INT bUseD3dAllocator = 0;
  INT EncodeDevice = 0;
  INT UsedEncodeDevice = 0;
  INT EncodeQuality = 0;  // JPEG quality 1 to 100; 0 or above 100 is taken as 90
  INT bConvertVideoRange = 0;
  INT VideoRangeFull = 0;
  INT bConvertColorDescription = 0;
  INT ColorPrimaries = 0;
  INT TransferCharacteristics = 0;
  INT MatrixCoefficients = 0;
  INT Reserved[70] = {};
};

struct TeskVfwEncodeParam {
  INT Codec = 0;  // 0 DV, 1 HQ, 2 HQX, 3 Lossless (Grass Valley codecs)
  INT bConvertVideoRange = 0;
  INT VideoRangeFull = 0;
  INT bConvertColorDescription = 0;
  INT ColorPrimaries = 0;
  INT TransferCharacteristics = 0;
  INT MatrixCoefficients = 0;
  INT Reserved[73] = {};
};

// Numbered stills. A receiver's copy starts from the defaults noted.
struct TeskStillEncodeParam {
  INT StillCodec = 0;           // 0 BMP, 1 JPEG, 2 PNG, 4 TIFF; default 2
  INT JpegQuality = 0;          // default 85
  INT JpegSubSampling = 0;      // default 2
  INT PngUseAlpha = 0;          // default 0
  INT PngBitDepthPerColor = 0;  // default 0
  // Not read by the engine; defaults 0, 1, 0, 2, 2, 2.
  INT bConvertVideoRange = 0;
  INT VideoRangeFull = 0;
  INT bConvertColorDescription = 0;
  INT ColorPrimaries = 0;
  INT TransferCharacteristics = 0;
  INT MatrixCoefficients = 0;
  INT Reserved[69] = {};
};

// Windows Media video.
struct TeskWmvEncodeParam {
  INT bUseWVC1;
  INT Bitrate;  // 0 chooses one by picture height
  INT EncodeQuality;
  INT bUseQualityBasedVBR;
  INT VBRQuality;
  INT bDeinterlace;
  INT KeyFrame;
  INT bConvertVideoRange;
  INT VideoRangeFull;
  INT bConvertColorDescription;
  INT ColorPrimaries;
  INT TransferCharacteristics;
  INT MatrixCoefficients;
  INT Reserved[67];
};

struct TeskAacEncodeParam {
  INT Bitrate = 0;
  INT Profile = 0;
  INT StereoMode = 0;
  INT NsMode = 0;
  INT Reserved[76] = {};
};

struct TeskMpaEncodeParam {
  INT Bitrate = 0;
  INT Reserved[79] = {};
};

// Windows Media audio.
struct TeskWmaEncodeParam {
  INT Bitrate;
  INT Reserved[79];
};

struct TeskOpusEncodeParam {
  INT Bitrate = 0;
  INT Reserved[79] = {};
};

// Container records. The output path and the overwrite flag travel beside
// them as arguments of SetContainerParam. FileSplitSizeMB (mebibytes) and
// FileSplitDurationSec (seconds) are the split limits, 0 for none.
// The remux engine shares the MP4 and transport-stream records and declares
// them by their tags.
struct _TeskMp4ContainerParam {
  INT FileSplitSizeMB = 0;
  wchar_t FileExt[TESK_FILE_EXT_LENGTH] = {};
  INT MultiplexerType = 0;  // 1 the multiplexer library, other values the codec SDK's multiplexer
  INT bUseTimeStamp = 0;
  INT bFastStartMoov = 0;  // move the index to the front when the file is finished
  INT FileSplitDurationSec = 0;
  const wchar_t* pWorkFolderPath = nullptr;  // folder of the fast-start rewrite, or null
  INT FileReaderType = 0;                    // read by the remux engine only
  // How long the encode job's output will be, milliseconds, 0 when not
  // known: the multiplexer library sizes the room it keeps for the index in
  // front of a fast-start file by it. Set by the job, not by the preset.
  INT ExpectedDurationMs = 0;
  INT Reserved[56] = {};
};
using TeskMp4ContainerParam = _TeskMp4ContainerParam;

struct _TeskMptsContainerParam {
  INT bUseVBR = 0;
  INT FileSplitSizeMB = 0;
  wchar_t FileExt[TESK_FILE_EXT_LENGTH] = {};
  INT bForceRemux = 0;  // read by the remux engine only
  INT FileSplitDurationSec = 0;
  INT Reserved[60] = {};
};
using TeskMptsContainerParam = _TeskMptsContainerParam;

struct TeskM2psContainerParam {
  INT FileSplitSizeMB = 0;
  wchar_t FileExt[TESK_FILE_EXT_LENGTH] = {};
  INT FileSplitDurationSec = 0;
  INT Reserved[62] = {};
};

struct TeskWebmContainerParam {
  INT FileSplitSizeMB = 0;
  wchar_t FileExt[TESK_FILE_EXT_LENGTH] = {};
  INT FileSplitDurationSec = 0;
  INT Reserved[61] = {};
};

// Also the container record of the AVI outputs.
struct TeskWmvContainerParam {
  wchar_t FileExt[TESK_FILE_EXT_LENGTH] = {};
  INT FileSplitSizeMB = 0;
  INT FileSplitDurationSec = 0;
  INT Reserved[62] = {};
};

struct TeskWaveContainerParam {
  wchar_t FileExt[TESK_FILE_EXT_LENGTH] = {};
  INT FileSplitSizeMB = 0;
  INT FileSplitDurationSec = 0;
  INT Reserved[62] = {};
};

struct TeskStillContainerParam {
  wchar_t FileExt[TESK_FILE_EXT_LENGTH] = {};  // default ".png"
  INT Reserved[64] = {};
};
