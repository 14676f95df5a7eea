#include "TeskEncEngine/settings/SettingsDump.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingTeskLogger.h"

namespace {

using Level = RecordingTeskLogger::Level;
using Line = RecordingTeskLogger::Line;
using platform::ComPtr;

Line I(std::wstring text) { return {Level::Info, std::move(text)}; }
Line W(std::wstring text) { return {Level::Warn, std::move(text)}; }

// Every call gets a new logger, so no lines carry over from one case to the next. The dump must
// finish its logging before it returns, as the lines are read right after.
std::vector<Line> LinesOf(const std::function<void(ITeskLogger*)>& dump) {
  const auto logger = RecordingTeskLogger::Create();
  dump(logger.Get());
  return logger->Lines();
}

// The field order goes in unchecked, because one case needs the value 3, which has no name.
// withColour attaches both the range and the colour description; without it neither is set, and
// the dump is expected to end at ColorDepth.
ComPtr<IRovaVideoInfo> VideoFormat(INT fieldOrder, bool withColour) {
  auto format = Nv12Format(720, 480, RovaMakePair(30000, 1001));
  // The pixel aspect ratio is never set here, yet the dump has to show it. It follows from this
  // ratio and the size: (4 x 480) / (3 x 720) = 1920 / 2160 = 8 / 9.
  EXPECT_EQ(format->SetDisplayAspectRatio(RovaMakePair(4, 3)), S_OK);
  format->SetFieldOrder(fieldOrder);
  format->SetChromaFormat(1);
  format->SetBitDepth(8);
  if (withColour) {
    ComPtr<IRovaVideoRangeInfo> range;
    EXPECT_EQ(CreateRovaVideoRangeInfo(range.ReleaseAndGetAddressOf(), nullptr), S_OK);
    range->SetRange(1);
    format->SetRangeInfo(range.Get());
    ComPtr<IRovaVideoColorDescriptionInfo> description;
    EXPECT_EQ(CreateRovaVideoColorDescriptionInfo(description.ReleaseAndGetAddressOf(), nullptr), S_OK);
    // Three different values, so a dump that mixes up two of these items shows it.
    description->SetColorPrimaries(1);
    description->SetTransferCharacteristics(14);
    description->SetMatrixCoefficients(6);
    format->SetColorDescriptionInfo(description.Get());
  }
  return format;
}

TEST(SettingsDump, TheSourceFormatsAreDumpedItemByItem) {
  // The lines shared by all cases. Field order, chroma format, depth and colour vary or follow
  // later, so they are in each case's rest.
  const std::vector<Line> head = {I(L"--- RovaVideoInfo ---"),    I(L"Compression : NV12"),
                                  I(L"FrameSize : 720 x 480"),    I(L"DisplayAspectRatio : 4 x 3"),
                                  I(L"PixelAspectRatio : 8 x 9"), I(L"FrameRate : 30000 / 1001")};
  // Orders 0, 1 and 2 are logged by name at info level. Order 3 must still produce its line, but
  // as a warning, and the items after it must follow as usual.
  const struct {
    const char* what;
    INT fieldOrder;
    bool withColour;
    std::vector<Line> rest;
  } cases[] = {
      {"top field first", 0, false, {I(L"FieldOrder : TopFieldFirst"), I(L"ColorFormat : 1"), I(L"ColorDepth : 8")}},
      {"bottom field first",
       1,
       false,
       {I(L"FieldOrder : BottomFieldFirst"), I(L"ColorFormat : 1"), I(L"ColorDepth : 8")}},
      {"progressive with colour",
       2,
       true,
       {I(L"FieldOrder : Progressive"), I(L"ColorFormat : 1"), I(L"ColorDepth : 8"), I(L"ColorPrimaries : 1"),
        I(L"TransferCharacteristics : 14"), I(L"MatrixCoefficients : 6"), I(L"bIsColorRangeFull : 1")}},
      {"field order 3", 3, false, {W(L"FieldOrder : Unknown"), I(L"ColorFormat : 1"), I(L"ColorDepth : 8")}},
  };
  for (const auto& c : cases) {
    const ComPtr<IRovaVideoInfo> format = VideoFormat(c.fieldOrder, c.withColour);
    std::vector<Line> expected = head;
    expected.insert(expected.end(), c.rest.begin(), c.rest.end());
    EXPECT_EQ(LinesOf([&](ITeskLogger* logger) { DumpVideoInfo(logger, format.Get()); }), expected) << c.what;
  }

  const auto audio = PcmFormat(6);
  EXPECT_EQ(LinesOf([&](ITeskLogger* logger) { DumpAudioInfo(logger, audio.Get()); }),
            (std::vector<Line>{I(L"--- IRovaAudioInfo ---"), I(L"SamplesPerSec : 48000"), I(L"BitsPerSample : 16"),
                               I(L"Channel : 6")}));
}

TEST(SettingsDump, EncodeRecordsAreDumpedInTheirItemOrder) {
  // The initialiser has to follow the order of declaration, while the dump has its own: ConstantQP
  // is set last here but expected right after MaxBitrate. UsedEncodeDevice is set to 2 and still
  // has no line in the expected list.
  const TeskAvcEncodeParam avc{.RateControlMode = 1,
                               .Bitrate = 8000000,
                               .MaxBitrate = 12000000,
                               .Profile = 4,
                               .Level = 41,
                               .bUseD3dAllocator = 1,
                               .EncodeDevice = 2,
                               .UsedEncodeDevice = 2,
                               .EncodeQuality = 4,
                               .bUseCavlc = 1,
                               .GopNum = 30,
                               .ConstantQP = 23};
  // Filled by assignment, since a designated initialiser can't name members that come from a base
  // record.
  TeskHevcEncodeParam hevc{};
  hevc.RateControlMode = 2;
  hevc.Bitrate = 5;
  hevc.MaxBitrate = 6;
  hevc.ConstantQP = 7;
  hevc.Profile = 6;
  hevc.Level = 51;
  hevc.bUseD3dAllocator = 0;
  hevc.EncodeDevice = 1;
  hevc.EncodeQuality = 3;
  hevc.GopNum = 60;
  TeskVp9EncodeParam vp9{};
  // Copies just the common video part. The record keeps its own type, and that type picks the
  // DumpEncodeParam overload and with it the title.
  static_cast<TeskVideoEncodeParam&>(vp9) = hevc;
  TeskM2vEncodeParam m2v{};
  static_cast<TeskVideoEncodeParam&>(m2v) = hevc;
  TeskAv1EncodeParam av1{};
  static_cast<TeskVideoEncodeParam&>(av1) = hevc;
  // The full item list for HEVC, MPEG-2 and AV1. VP9 can't use it: its record holds the same
  // Profile 6 and Level 51, but its dump is expected to leave both lines out.
  const std::vector<Line> shared = {I(L"RateControlMode : 2"),  I(L"Bitrate : 5"),      I(L"MaxBitrate : 6"),
                                    I(L"ConstantQP : 7"),       I(L"Profile : 6"),      I(L"Level : 51"),
                                    I(L"bUseD3dAllocator : 0"), I(L"EncodeDevice : 1"), I(L"EncodeQuality : 3"),
                                    I(L"GopNum : 60")};
  auto titled = [&shared](const wchar_t* title) {
    std::vector<Line> lines{I(title)};
    lines.insert(lines.end(), shared.begin(), shared.end());
    return lines;
  };
  // VfW codecs 0 to 3 have names. The cases 4 and -1 lie just outside either end and must give a
  // warning with Unknown, so a lookup has to check both bounds.
  const struct {
    const char* what;
    std::function<void(ITeskLogger*)> dump;
    std::vector<Line> expected;
  } cases[] = {
      {"H.264",
       [&](ITeskLogger* l) { DumpEncodeParam(l, avc); },
       {I(L"--- TeskAvcEncodeParam ---"), I(L"RateControlMode : 1"), I(L"Bitrate : 8000000"),
        I(L"MaxBitrate : 12000000"), I(L"ConstantQP : 23"), I(L"Profile : 4"), I(L"Level : 41"),
        I(L"bUseD3dAllocator : 1"), I(L"EncodeDevice : 2"), I(L"EncodeQuality : 4"), I(L"bUseCavlc : 1"),
        I(L"GopNum : 30")}},
      {"HEVC", [&](ITeskLogger* l) { DumpEncodeParam(l, hevc); }, titled(L"--- TeskHevcEncodeParam ---")},
      {"MPEG-2", [&](ITeskLogger* l) { DumpEncodeParam(l, m2v); }, titled(L"--- TeskM2vEncodeParam ---")},
      {"AV1", [&](ITeskLogger* l) { DumpEncodeParam(l, av1); }, titled(L"--- TeskAv1EncodeParam ---")},
      {"VP9",
       [&](ITeskLogger* l) { DumpEncodeParam(l, vp9); },
       {I(L"--- TeskVp9EncodeParam ---"), I(L"RateControlMode : 2"), I(L"Bitrate : 5"), I(L"MaxBitrate : 6"),
        I(L"ConstantQP : 7"), I(L"bUseD3dAllocator : 0"), I(L"EncodeDevice : 1"), I(L"EncodeQuality : 3"),
        I(L"GopNum : 60")}},
      {"Motion JPEG",
       [](ITeskLogger* l) {
         // This record has no rate control fields, so its dump is expected to consist of the title
         // and three items.
         DumpEncodeParam(l, TeskMJpegEncodeParam{.bUseD3dAllocator = 1, .EncodeDevice = 1, .EncodeQuality = 90});
       },
       {I(L"--- TeskMJpegEncodeParam ---"), I(L"bUseD3dAllocator : 1"), I(L"EncodeDevice : 1"),
        I(L"EncodeQuality : 90")}},
      {"VfW DV",
       [](ITeskLogger* l) { DumpEncodeParam(l, TeskVfwEncodeParam{.Codec = 0}); },
       {I(L"--- TeskVfwEncodeParam ---"), I(L"Codec : GrassVallley DV")}},
      {"VfW HQ",
       [](ITeskLogger* l) { DumpEncodeParam(l, TeskVfwEncodeParam{.Codec = 1}); },
       {I(L"--- TeskVfwEncodeParam ---"), I(L"Codec : GrassVallley HQ")}},
      {"VfW HQX",
       [](ITeskLogger* l) { DumpEncodeParam(l, TeskVfwEncodeParam{.Codec = 2}); },
       {I(L"--- TeskVfwEncodeParam ---"), I(L"Codec : GrassVallley HQX")}},
      {"VfW Lossless",
       [](ITeskLogger* l) { DumpEncodeParam(l, TeskVfwEncodeParam{.Codec = 3}); },
       {I(L"--- TeskVfwEncodeParam ---"), I(L"Codec : GrassVallley Lossless")}},
      {"VfW codec 4",
       [](ITeskLogger* l) { DumpEncodeParam(l, TeskVfwEncodeParam{.Codec = 4}); },
       {I(L"--- TeskVfwEncodeParam ---"), W(L"Codec : Unknown")}},
      {"VfW codec -1",
       [](ITeskLogger* l) { DumpEncodeParam(l, TeskVfwEncodeParam{.Codec = -1}); },
       {I(L"--- TeskVfwEncodeParam ---"), W(L"Codec : Unknown")}},
      {"stills",
       [](ITeskLogger* l) { DumpEncodeParam(l, TeskStillEncodeParam{.StillCodec = 4}); },
       {I(L"--- TeskStillEncodeParam ---"), I(L"StillCodec : 4")}},
      {"AAC",
       [](ITeskLogger* l) {
         DumpEncodeParam(l, TeskAacEncodeParam{.Bitrate = 192000, .Profile = 1, .StereoMode = 2, .NsMode = 3});
       },
       {I(L"--- TeskAacEncodeParam ---"), I(L"Bitrate : 192000"), I(L"Profile : 1"), I(L"StereoMode : 2"),
        I(L"NsMode : 3")}},
      {"MPEG audio",
       [](ITeskLogger* l) { DumpEncodeParam(l, TeskMpaEncodeParam{.Bitrate = 224000}); },
       {I(L"--- TeskMpaEncodeParam ---"), I(L"Bitrate : 224000")}},
      {"Opus",
       [](ITeskLogger* l) { DumpEncodeParam(l, TeskOpusEncodeParam{.Bitrate = 96000}); },
       {I(L"--- TeskOpusEncodeParam ---"), I(L"Bitrate : 96000")}},
      {"PCM", [](ITeskLogger* l) { DumpPcmParam(l); }, {I(L"--- PCM param ---")}},
  };
  for (const auto& c : cases) EXPECT_EQ(LinesOf(c.dump), c.expected) << c.what;
}

TEST(SettingsDump, ContainerRecordsAreDumpedWithThePathAndOverwriteFlag) {
  // Has letters outside ASCII, so a dump that narrows the path on its way to the log fails the
  // comparison.
  const wchar_t* path = L"/rec/Müller 山田.mp4";
  // The null work folder must come out as an empty value behind its label; the line itself stays.
  // The MP4 record also has FileReaderType and ExpectedDurationMs, which the expected lines don't
  // contain.
  const TeskMp4ContainerParam mp4{.FileSplitSizeMB = 4096,
                                  .FileExt = L".mp4",
                                  .MultiplexerType = 1,
                                  .bUseTimeStamp = 1,
                                  .bFastStartMoov = 1,
                                  .FileSplitDurationSec = 600,
                                  .pWorkFolderPath = nullptr};
  // Differs from mp4 in the work folder alone, and its case also passes a null output path, which
  // is likewise expected as an empty value.
  TeskMp4ContainerParam mp4Work = mp4;
  mp4Work.pWorkFolderPath = L"/work";
  TeskMptsContainerParam mpts{.bUseVBR = 1, .FileSplitSizeMB = 2, .FileExt = L".m2ts", .FileSplitDurationSec = 3};
  // An extension that fills the whole field has no terminator.
  TeskWebmContainerParam webm{.FileSplitSizeMB = 1, .FileSplitDurationSec = 9};
  // Fills all 16 characters. FileSplitDurationSec lies directly behind the field, so a dump that
  // looked for a terminator would run on into its value 9; the expected line stops after 16
  // letters.
  for (wchar_t& c : webm.FileExt) c = L'w';
  // Shared by the program stream, Windows Media and WAVE cases. Their records order the fields
  // differently, but the dumps are expected to list them alike.
  const std::vector<Line> plainTail = {I(L"pOutputFilePath : /rec/Müller 山田.mp4"), I(L"bOverWrite : 1"),
                                       I(L"FileSplitSizeMB : 7"), I(L"FileSplitDurationSec : 8"), I(L"FileExt : .ext")};
  auto plain = [&plainTail](const wchar_t* title) {
    std::vector<Line> lines{I(title)};
    lines.insert(lines.end(), plainTail.begin(), plainTail.end());
    return lines;
  };
  // pOutputFilePath and bOverWrite are arguments of the dump call and not fields of the record.
  // They come right after the title for every container, before the record's own items.
  const struct {
    const char* what;
    std::function<void(ITeskLogger*)> dump;
    std::vector<Line> expected;
  } cases[] = {
      {"MP4 without work folder",
       [&](ITeskLogger* l) { DumpContainerParam(l, path, 0, mp4); },
       {I(L"--- TeskMp4ContainerParam ---"), I(L"pOutputFilePath : /rec/Müller 山田.mp4"), I(L"bOverWrite : 0"),
        I(L"FileSplitSizeMB : 4096"), I(L"FileSplitDurationSec : 600"), I(L"FileExt : .mp4"), I(L"MultiplexerType : 1"),
        I(L"bUseTimeStamp : 1"), I(L"bFastStartMoov : 1"), I(L"pWorkFolderPath : ")}},
      {"MP4 with work folder and null path",
       [&](ITeskLogger* l) { DumpContainerParam(l, nullptr, 1, mp4Work); },
       {I(L"--- TeskMp4ContainerParam ---"), I(L"pOutputFilePath : "), I(L"bOverWrite : 1"),
        I(L"FileSplitSizeMB : 4096"), I(L"FileSplitDurationSec : 600"), I(L"FileExt : .mp4"), I(L"MultiplexerType : 1"),
        I(L"bUseTimeStamp : 1"), I(L"bFastStartMoov : 1"), I(L"pWorkFolderPath : /work")}},
      {"MPEG-2 TS",
       [&](ITeskLogger* l) { DumpContainerParam(l, path, 0, mpts); },
       {I(L"--- TeskMptsContainerParam ---"), I(L"pOutputFilePath : /rec/Müller 山田.mp4"), I(L"bOverWrite : 0"),
        I(L"bUseVBR : 1"), I(L"FileSplitSizeMB : 2"), I(L"FileSplitDurationSec : 3"), I(L"FileExt : .m2ts")}},
      {"MPEG-2 PS",
       [&](ITeskLogger* l) {
         DumpContainerParam(
             l, path, 1, TeskM2psContainerParam{.FileSplitSizeMB = 7, .FileExt = L".ext", .FileSplitDurationSec = 8});
       },
       plain(L"--- TeskM2psContainerParam ---")},
      {"Windows Media",
       [&](ITeskLogger* l) {
         // FileExt comes first because it is declared first in this record, as in the WAVE one. In
         // the program stream record it follows FileSplitSizeMB, so the initialisers can't be
         // copied across.
         DumpContainerParam(l, path, 1,
                            TeskWmvContainerParam{.FileExt = L".ext", .FileSplitSizeMB = 7, .FileSplitDurationSec = 8});
       },
       plain(L"--- TeskWmvContainerParam ---")},
      {"WAVE",
       [&](ITeskLogger* l) {
         DumpContainerParam(
             l, path, 1, TeskWaveContainerParam{.FileExt = L".ext", .FileSplitSizeMB = 7, .FileSplitDurationSec = 8});
       },
       plain(L"--- TeskWaveContainerParam ---")},
      {"WebM with an unterminated extension",
       [&](ITeskLogger* l) { DumpContainerParam(l, path, 0, webm); },
       {I(L"--- TeskWebmContainerParam ---"), I(L"pOutputFilePath : /rec/Müller 山田.mp4"), I(L"bOverWrite : 0"),
        I(L"FileSplitSizeMB : 1"), I(L"FileSplitDurationSec : 9"), I(L"FileExt : wwwwwwwwwwwwwwww")}},
      {"stills",
       [&](ITeskLogger* l) { DumpContainerParam(l, path, 0, TeskStillContainerParam{.FileExt = L".png"}); },
       {I(L"--- TeskStillContainerParam ---"), I(L"pOutputFilePath : /rec/Müller 山田.mp4"), I(L"bOverWrite : 0"),
        I(L"FileExt : .png")}},
  };
  for (const auto& c : cases) EXPECT_EQ(LinesOf(c.dump), c.expected) << c.what;
}

// There is nothing to compare, so a dump that uses the null logger shows up as a crash.
TEST(SettingsDump, WithoutALoggerNothingHappens) {
  // Field order 3 and codec 9 take the warning paths, and the colour data adds its optional lines,
  // so those paths run without a logger as well.
  const ComPtr<IRovaVideoInfo> format = VideoFormat(3, true);
  DumpVideoInfo(nullptr, format.Get());
  DumpEncodeParam(nullptr, TeskVfwEncodeParam{.Codec = 9});
  // Combines the null logger with a null output path, so neither may be used before it has been
  // checked.
  DumpContainerParam(nullptr, nullptr, 0, TeskMp4ContainerParam{});
}

}  // namespace
