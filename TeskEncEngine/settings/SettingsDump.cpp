/*
 * Writes settings records and media formats to a logger as readable lines. Each public function
 * opens a Dump with a title and chains one call per item, so the order of the chain is the order
 * of the lines in the log. Records with the same items go through DumpSharedVideoParam or
 * DumpPlainContainer, while those with extra or fewer items spell out their own chain. Nothing is
 * kept between calls, and the records are only read.
 */
#include "TeskEncEngine/settings/SettingsDump.h"

#include <cwchar>
#include <string>

#include "platform/com/ComPtr.h"

namespace {

// The items of one dump, written one information line each.
class Dump {
 public:
  // The title is logged on construction, so it precedes the items. It is passed as an argument to
  // a fixed "%s" format, which keeps a percent sign in the text from being read as a format
  // directive; Text, Warning and Line do the same.
  Dump(ITeskLogger* logger, const wchar_t* title) : logger_(logger) {
    if (logger_) logger_->InfoLog(L"%s", title);
  }
  // Returns the same Dump, as the other item methods do, so that calls can be chained on a
  // temporary; that temporary lives until the end of the full statement.
  Dump& Number(const wchar_t* name, INT value) {
    if (logger_) logger_->InfoLog(L"%s : %d", name, value);
    return *this;
  }
  Dump& Text(const wchar_t* name, const std::wstring& value) {
    if (logger_) logger_->InfoLog(L"%s : %s", name, value.c_str());
    return *this;
  }
  // Writes two numbers packed in one 64-bit value, with the separator between them: 1920 and 1080
  // with " x " give "FrameSize : 1920 x 1080".
  Dump& Pair(const wchar_t* name, const wchar_t* separator, UINT64 pair) {
    if (logger_) logger_->InfoLog(L"%s : %d%s%d", name, RovaPairFirst(pair), separator, RovaPairSecond(pair));
    return *this;
  }
  // Logs at warning level, for values that match no known name; the other item methods use the
  // information level.
  Dump& Warning(const wchar_t* line) {
    if (logger_) logger_->WarnLog(L"%s", line);
    return *this;
  }
  Dump& Line(const wchar_t* line) {
    if (logger_) logger_->InfoLog(L"%s", line);
    return *this;
  }

 private:
  // Borrowed, without a reference of its own, so the logger must outlive the Dump. May be null,
  // which is why each method tests it.
  ITeskLogger* logger_;
};

// The array is taken by reference to keep its length in the type. wcsnlen stops at
// TESK_FILE_EXT_LENGTH, so a field filled to the last character, with no terminator, is still read
// within its bounds.
std::wstring HeldText(const wchar_t (&text)[TESK_FILE_EXT_LENGTH]) {
  return std::wstring(text, wcsnlen(text, TESK_FILE_EXT_LENGTH));
}

// Constructing a std::wstring from a null pointer is undefined, so null is replaced by an empty
// text first.
std::wstring PathText(const wchar_t* path) { return path ? path : L""; }

// Serves the records that bind to TeskVideoEncodeParam and have no items beyond these: HEVC,
// MPEG-2 and AV1. The caller's title tells them apart in the log.
void DumpSharedVideoParam(ITeskLogger* logger, const wchar_t* title, const TeskVideoEncodeParam& param) {
  Dump(logger, title)
      .Number(L"RateControlMode", param.RateControlMode)
      .Number(L"Bitrate", param.Bitrate)
      .Number(L"MaxBitrate", param.MaxBitrate)
      .Number(L"ConstantQP", param.ConstantQP)
      .Number(L"Profile", param.Profile)
      .Number(L"Level", param.Level)
      .Number(L"bUseD3dAllocator", param.bUseD3dAllocator)
      .Number(L"EncodeDevice", param.EncodeDevice)
      .Number(L"EncodeQuality", param.EncodeQuality)
      .Number(L"GopNum", param.GopNum);
}

// The items the MPEG-2 program stream, WebM, Windows Media and WAVE dumps share.
template <typename Param>
void DumpPlainContainer(ITeskLogger* logger, const wchar_t* title, const wchar_t* outputPath, INT overwrite,
                        const Param& param) {
  // Param can be any record with these two split fields and a FileExt array of
  // TESK_FILE_EXT_LENGTH characters; a record with more items needs its own chain, or they would
  // go unlogged.
  Dump(logger, title)
      .Text(L"pOutputFilePath", PathText(outputPath))
      .Number(L"bOverWrite", overwrite)
      .Number(L"FileSplitSizeMB", param.FileSplitSizeMB)
      .Number(L"FileSplitDurationSec", param.FileSplitDurationSec)
      .Text(L"FileExt", HeldText(param.FileExt));
}

}  // namespace

// Tests the logger here as well as in Dump because the compression line below calls it directly. A
// null format writes nothing, not even the title.
void DumpVideoInfo(ITeskLogger* logger, IRovaVideoInfo* format) {
  if (!logger || !format) return;
  const UINT fourCC = format->GetFourCC();
  Dump dump(logger, L"--- RovaVideoInfo ---");
  // The code's lowest byte is its first character: 0x3231564E is logged as NV12. The last shift
  // needs no mask, since the value is an unsigned 32-bit one and only eight bits remain.
  logger->InfoLog(L"Compression : %c%c%c%c", static_cast<wchar_t>(fourCC & 0xFF),
                  static_cast<wchar_t>((fourCC >> 8) & 0xFF), static_cast<wchar_t>((fourCC >> 16) & 0xFF),
                  static_cast<wchar_t>(fourCC >> 24));
  // Sizes and aspect ratios are joined with " x ", the frame rate with " / " as numerator over
  // denominator, for example 30000 / 1001.
  dump.Pair(L"FrameSize", L" x ", format->GetSize())
      .Pair(L"DisplayAspectRatio", L" x ", format->GetDisplayAspectRatio())
      .Pair(L"PixelAspectRatio", L" x ", format->GetPixelAspectRatio())
      .Pair(L"FrameRate", L" / ", format->GetFrameRate());
  switch (format->GetFieldOrder()) {
    case 0:
      dump.Line(L"FieldOrder : TopFieldFirst");
      break;
    case 1:
      dump.Line(L"FieldOrder : BottomFieldFirst");
      break;
    case 2:
      dump.Line(L"FieldOrder : Progressive");
      break;
    default:
      dump.Warning(L"FieldOrder : Unknown");
  }
  dump.Number(L"ColorFormat", format->GetChromaFormat()).Number(L"ColorDepth", format->GetBitDepth());
  platform::ComPtr<IRovaVideoColorDescriptionInfo> description;
  // The colour description is optional: the three lines are left out when the query fails or
  // succeeds with a null object, so their absence means none was available, not that the values
  // are 0.
  if (SUCCEEDED(format->GetColorDescriptionInfo(description.ReleaseAndGetAddressOf())) && description)
    dump.Number(L"ColorPrimaries", description->GetColorPrimaries())
        .Number(L"TransferCharacteristics", description->GetTransferCharacteristics())
        .Number(L"MatrixCoefficients", description->GetMatrixCoefficients());
  platform::ComPtr<IRovaVideoRangeInfo> range;
  // Optional in the same way as the colour description.
  if (SUCCEEDED(format->GetRangeInfo(range.ReleaseAndGetAddressOf())) && range)
    dump.Number(L"bIsColorRangeFull", range->GetRange());
}

// Like DumpVideoInfo, writes nothing at all without a format, so a missing title shows that none
// was given.
void DumpAudioInfo(ITeskLogger* logger, IRovaAudioInfo* format) {
  if (!logger || !format) return;
  Dump(logger, L"--- IRovaAudioInfo ---")
      .Number(L"SamplesPerSec", format->GetSamplesPerSec())
      .Number(L"BitsPerSample", format->GetBitsPerSample())
      .Number(L"Channel", format->GetChannels());
}

// Has its own chain because bUseCavlc is written between EncodeQuality and GopNum; the remaining
// items and their order match DumpSharedVideoParam. An item added to the shared list must be added
// here too if AVC is to show it.
void DumpEncodeParam(ITeskLogger* logger, const TeskAvcEncodeParam& param) {
  Dump(logger, L"--- TeskAvcEncodeParam ---")
      .Number(L"RateControlMode", param.RateControlMode)
      .Number(L"Bitrate", param.Bitrate)
      .Number(L"MaxBitrate", param.MaxBitrate)
      .Number(L"ConstantQP", param.ConstantQP)
      .Number(L"Profile", param.Profile)
      .Number(L"Level", param.Level)
      .Number(L"bUseD3dAllocator", param.bUseD3dAllocator)
      .Number(L"EncodeDevice", param.EncodeDevice)
      .Number(L"EncodeQuality", param.EncodeQuality)
      .Number(L"bUseCavlc", param.bUseCavlc)
      .Number(L"GopNum", param.GopNum);
}

void DumpEncodeParam(ITeskLogger* logger, const TeskHevcEncodeParam& param) {
  DumpSharedVideoParam(logger, L"--- TeskHevcEncodeParam ---", param);
}

void DumpEncodeParam(ITeskLogger* logger, const TeskM2vEncodeParam& param) {
  DumpSharedVideoParam(logger, L"--- TeskM2vEncodeParam ---", param);
}

void DumpEncodeParam(ITeskLogger* logger, const TeskAv1EncodeParam& param) {
  DumpSharedVideoParam(logger, L"--- TeskAv1EncodeParam ---", param);
}

// The shared list without Profile and Level, which is why it does not go through
// DumpSharedVideoParam.
void DumpEncodeParam(ITeskLogger* logger, const TeskVp9EncodeParam& param) {
  Dump(logger, L"--- TeskVp9EncodeParam ---")
      .Number(L"RateControlMode", param.RateControlMode)
      .Number(L"Bitrate", param.Bitrate)
      .Number(L"MaxBitrate", param.MaxBitrate)
      .Number(L"ConstantQP", param.ConstantQP)
      .Number(L"bUseD3dAllocator", param.bUseD3dAllocator)
      .Number(L"EncodeDevice", param.EncodeDevice)
      .Number(L"EncodeQuality", param.EncodeQuality)
      .Number(L"GopNum", param.GopNum);
}

// Writes no rate control, bitrate or GOP items, only the device choice and the quality.
void DumpEncodeParam(ITeskLogger* logger, const TeskMJpegEncodeParam& param) {
  Dump(logger, L"--- TeskMJpegEncodeParam ---")
      .Number(L"bUseD3dAllocator", param.bUseD3dAllocator)
      .Number(L"EncodeDevice", param.EncodeDevice)
      .Number(L"EncodeQuality", param.EncodeQuality);
}

// Logs the codec by name instead of number. The position of a name in kCodecs is the codec's
// value, so the order of the table must follow the values: 2 gives "Codec : GrassVallley HQX".
void DumpEncodeParam(ITeskLogger* logger, const TeskVfwEncodeParam& param) {
  static constexpr const wchar_t* kCodecs[] = {L"Codec : GrassVallley DV", L"Codec : GrassVallley HQ",
                                               L"Codec : GrassVallley HQX", L"Codec : GrassVallley Lossless"};
  Dump dump(logger, L"--- TeskVfwEncodeParam ---");
  // Both bounds are tested before indexing because Codec is signed: -1 and 4 both take the warning
  // branch.
  if (param.Codec >= 0 && param.Codec < static_cast<INT>(std::size(kCodecs)))
    dump.Line(kCodecs[param.Codec]);
  else
    dump.Warning(L"Codec : Unknown");
}

// Only the codec number appears here; the JPEG and PNG settings are logged by CSequenceStillWriter
// when it writes a still of that type.
void DumpEncodeParam(ITeskLogger* logger, const TeskStillEncodeParam& param) {
  Dump(logger, L"--- TeskStillEncodeParam ---").Number(L"StillCodec", param.StillCodec);
}

void DumpEncodeParam(ITeskLogger* logger, const TeskAacEncodeParam& param) {
  Dump(logger, L"--- TeskAacEncodeParam ---")
      .Number(L"Bitrate", param.Bitrate)
      .Number(L"Profile", param.Profile)
      .Number(L"StereoMode", param.StereoMode)
      .Number(L"NsMode", param.NsMode);
}

void DumpEncodeParam(ITeskLogger* logger, const TeskMpaEncodeParam& param) {
  Dump(logger, L"--- TeskMpaEncodeParam ---").Number(L"Bitrate", param.Bitrate);
}

void DumpEncodeParam(ITeskLogger* logger, const TeskOpusEncodeParam& param) {
  Dump(logger, L"--- TeskOpusEncodeParam ---").Number(L"Bitrate", param.Bitrate);
}

// There is no record to list, so the title alone marks the call in the log.
void DumpPcmParam(ITeskLogger* logger) { Dump(logger, L"--- PCM param ---"); }

// The path and the overwrite flag arrive as separate arguments because they are not read from the
// record. The shared container items come first, followed by those particular to MP4.
void DumpContainerParam(ITeskLogger* logger, const wchar_t* outputPath, INT overwrite,
                        const TeskMp4ContainerParam& param) {
  Dump(logger, L"--- TeskMp4ContainerParam ---")
      .Text(L"pOutputFilePath", PathText(outputPath))
      .Number(L"bOverWrite", overwrite)
      .Number(L"FileSplitSizeMB", param.FileSplitSizeMB)
      .Number(L"FileSplitDurationSec", param.FileSplitDurationSec)
      .Text(L"FileExt", HeldText(param.FileExt))
      .Number(L"MultiplexerType", param.MultiplexerType)
      .Number(L"bUseTimeStamp", param.bUseTimeStamp)
      .Number(L"bFastStartMoov", param.bFastStartMoov)
      .Text(L"pWorkFolderPath", PathText(param.pWorkFolderPath));
}

// Spelled out because bUseVBR sits between the overwrite flag and the split limits, where
// DumpPlainContainer has no place for it.
void DumpContainerParam(ITeskLogger* logger, const wchar_t* outputPath, INT overwrite,
                        const TeskMptsContainerParam& param) {
  Dump(logger, L"--- TeskMptsContainerParam ---")
      .Text(L"pOutputFilePath", PathText(outputPath))
      .Number(L"bOverWrite", overwrite)
      .Number(L"bUseVBR", param.bUseVBR)
      .Number(L"FileSplitSizeMB", param.FileSplitSizeMB)
      .Number(L"FileSplitDurationSec", param.FileSplitDurationSec)
      .Text(L"FileExt", HeldText(param.FileExt));
}

void DumpContainerParam(ITeskLogger* logger, const wchar_t* outputPath, INT overwrite,
                        const TeskM2psContainerParam& param) {
  DumpPlainContainer(logger, L"--- TeskM2psContainerParam ---", outputPath, overwrite, param);
}

void DumpContainerParam(ITeskLogger* logger, const wchar_t* outputPath, INT overwrite,
                        const TeskWebmContainerParam& param) {
  DumpPlainContainer(logger, L"--- TeskWebmContainerParam ---", outputPath, overwrite, param);
}

void DumpContainerParam(ITeskLogger* logger, const wchar_t* outputPath, INT overwrite,
                        const TeskWmvContainerParam& param) {
  DumpPlainContainer(logger, L"--- TeskWmvContainerParam ---", outputPath, overwrite, param);
}

void DumpContainerParam(ITeskLogger* logger, const wchar_t* outputPath, INT overwrite,
                        const TeskWaveContainerParam& param) {
  DumpPlainContainer(logger, L"--- TeskWaveContainerParam ---", outputPath, overwrite, param);
}

// Lists no split limits, unlike the other container dumps.
void DumpContainerParam(ITeskLogger* logger, const wchar_t* outputPath, INT overwrite,
                        const TeskStillContainerParam& param) {
  Dump(logger, L"--- TeskStillContainerParam ---")
      .Text(L"pOutputFilePath", PathText(outputPath))
      .Number(L"bOverWrite", overwrite)
      .Text(L"FileExt", HeldText(param.FileExt));
}
