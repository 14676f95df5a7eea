/*
 * Feeds hand-written preset documents to the loader and checks the result code, the preset's
 * records and the log. Document, Stream and Streams build the text, LoadText or LoadChecked loads
 * it, and small helpers pull a record out of the preset so that ExpectRecord can compare it byte
 * for byte with one built in the test. Accepted formats come first, then element values, then
 * refusals and limits. The Loaded result holds the preset, so it has to stay in scope while
 * records are read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml2.h>

#include <cstring>
#include <string>
#include <vector>

#include "JovExEncode/presetobject/ITeskJovEncoderSetting.h"
#include "PresetFileFixture.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RunProgram.h"

namespace {

using namespace preset_fixture;
using Level = RecordingTeskLogger::Level;

// The whole record, reserved words included, equals expected.
template <typename Record>
void ExpectRecord(const void* actual, const Record& expected) {
  // ASSERT leaves this helper alone and the calling test goes on; its job is to keep memcmp off a
  // null record.
  ASSERT_NE(actual, nullptr);
  // All sizeof(Record) bytes count, padding and the unused tail of a text field included. An
  // expected record therefore starts from the struct's own initial values and sets just the fields
  // that differ.
  EXPECT_EQ(std::memcmp(actual, &expected, sizeof(Record)), 0);
}

// For formats that have a video record; the others answer E_FAIL and so fail the check here. The
// tests do not free the pointer and read it while the preset is held.
void* VideoRecord(ITeskDBEncoderSetting& preset) {
  INT code = 0;
  void* record = nullptr;
  EXPECT_EQ(preset.GetVideoEncodeParam(&code, &record), S_OK);
  return record;
}

void* AudioRecord(ITeskDBEncoderSetting& preset) {
  INT code = 0;
  void* record = nullptr;
  EXPECT_EQ(preset.GetAudioEncodeParam(&code, &record), S_OK);
  return record;
}

void* ContainerRecord(ITeskDBEncoderSetting& preset) {
  INT code = 0;
  void* record = nullptr;
  LPCWSTR ext = nullptr;
  EXPECT_EQ(preset.GetContainerParam(&code, &record, &ext), S_OK);
  return record;
}

// Returns a copy, so the text can outlive the preset. It comes from the call's third output and
// not from the record, so a test can check that the two agree.
std::wstring FileExt(ITeskDBEncoderSetting& preset) {
  INT code = 0;
  void* record = nullptr;
  LPCWSTR ext = nullptr;
  EXPECT_EQ(preset.GetContainerParam(&code, &record, &ext), S_OK);
  return ext;
}

// Asks xmllint, a parser other than the loader's, about a copy of the text in a folder of its own.
// Exit code 0 means well-formed.
bool WellFormed(std::string_view text) {
  const PresetFolder folder;
  const std::wstring path = folder.Write("lint.xml", text);
  return RunProgram({"xmllint", "--noout", platform::PathFromWide(path).string()}).exitCode == 0;
}

// Rules out a slip in the test document before the loader is judged. A failed check does not stop
// the load, so both results are reported.
Loaded LoadChecked(std::string_view text) {
  EXPECT_TRUE(WellFormed(text)) << text;
  return LoadText(text);
}

// One row of the format table. A false flag means that the matching getter must answer E_FAIL, not
// that the check is left out.
struct FormatCase {
  const char* name;
  std::string body;
  INT table;
  // The codes are checked in every row, also where no record exists: rows without a video stream
  // to encode expect the bare 0x10000000.
  INT videoCode;
  INT audioCode;
  INT containerCode;
  const wchar_t* ext;
  bool videoRecord;
  bool videoFormat;
  bool audioRecord;
  bool audioFormat;  // with the audio level
};

// One file of every format: the table, the codes and which records the
// preset has; the DVD, MXF/MOV and HLS formats load like the others.
TEST(LoadEncoderPresetFileTest, EveryFormatLoadsWithItsTableCodesAndRecords) {
  // The guids of container, video and audio together pick the table: H.264 with AAC gives 0 in
  // MP4, 1 in TS and 241 in HLS. The remux, partial copy, DVD and smart renderer rows have a
  // container guid alone. A bare audio group added to the MP4 remux keeps table 9 but turns the
  // audio code from 0x20000000 into the AAC code 0x20000002.
  const FormatCase cases[] = {
      {"H.264 AAC MP4", Streams(kMp4, kAvc, kAac), 0, 0x10000002, 0x20000002, 0x40000003, L".mp4", true, true, true,
       true},
      {"H.264 AAC TS", Streams(kMpts, kAvc, kAac), 1, 0x10000002, 0x20000002, 0x40000002, L".m2ts", true, true, true,
       true},
      {"MPEG-2 AAC TS", Streams(kMpts, kM2v, kAac), 2, 0x10000001, 0x20000002, 0x40000002, L".m2ts", true, true, true,
       true},
      {"Windows Media", Streams(kWindowsMedia, kWmv, kWma), 3, 0x10000004, 0x20000005, 0x40000005, L".wmv", true, true,
       true, true},
      {"AVI DV", Streams(kAvi, kVfwDv, kPcm), 6, 0x10000005, 0x20000004, 0x40000004, L".avi", true, true, false, true},
      {"AVI HQ", Streams(kAvi, kVfwHq, kPcm), 6, 0x10000006, 0x20000004, 0x40000004, L".avi", true, true, false, true},
      {"AVI HQX", Streams(kAvi, kVfwHqx, kPcm), 6, 0x10000012, 0x20000004, 0x40000004, L".avi", true, true, false,
       true},
      {"AVI Lossless", Streams(kAvi, kVfwLossless, kPcm), 6, 0x10000007, 0x20000004, 0x40000004, L".avi", true, true,
       false, true},
      {"HEVC AAC MP4", Streams(kMp4, kHevc, kAac), 7, 0x10000015, 0x20000002, 0x40000003, L".mp4", true, true, true,
       true},
      {"HEVC AAC TS", Streams(kMpts, kHevc, kAac), 8, 0x10000015, 0x20000002, 0x40000002, L".m2ts", true, true, true,
       true},
      {"MP4 remux", Stream("container", kMp4Remux), 9, 0x10000000, 0x20000000, 0x40000003, L".mp4", false, false, false,
       false},
      {"MP4 remux with audio", Stream("container", kMp4Remux) + "<audio/>", 9, 0x10000000, 0x20000002, 0x40000003,
       L".mp4", false, false, true, true},
      {"TS partial copy", Stream("container", kMptsPartialCopy), 10, 0x10000000, 0x20000000, 0x40000002, L".m2ts",
       false, false, false, false},
      {"DVD", Stream("container", kDvdIso) + "<video/><audio/>", 11, 0x10000001, 0x20000003, 0x40000008, L".iso", true,
       false, true, false},
      {"MXF", Streams(kMxf, kM2v, kPcm), 240, 0x10000001, 0x20000004, 0x40000006, L".mxf", true, true, false, true},
      {"MOV first", Streams(kMov, kProResFirst, kPcm), 240, 0x1000000B, 0x20000004, 0x40000007, L".mov", true, true,
       false, true},
      {"MOV second", Streams(kMov, kProResSecond, kPcm), 240, 0x1000000E, 0x20000004, 0x40000007, L".mov", true, true,
       false, true},
      {"HLS", Streams(kHls, kAvc, kAac), 241, 0x10000002, 0x20000002, 0x40000009, L".m3u8", true, true, true, true},
      {"smart renderer", Stream("container", kSmartRenderer), 1000, 0x10000000, 0x20000000, 0x40000002, L".m2ts", false,
       false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Loaded loaded = LoadChecked(Document("<presetName>p</presetName>" + c.body));
    ASSERT_EQ(loaded.hr, S_OK);
    EXPECT_TRUE(loaded.Faults().empty());
    ITeskDBEncoderSetting& preset = *loaded.preset;
    // Both start at -1, so a getter that skips one of its outputs is caught.
    INT table = -1;
    INT id = -1;
    EXPECT_EQ(preset.GetEncoderTable(&table, &id), S_OK);
    EXPECT_EQ(table, c.table);
    EXPECT_EQ(id, 0);
    INT code = 0;
    void* record = nullptr;
    // The code is written even when the call fails, so E_FAIL here says that there is no parameter
    // record, not that the code is unknown.
    EXPECT_EQ(preset.GetVideoEncodeParam(&code, &record), c.videoRecord ? S_OK : E_FAIL);
    EXPECT_EQ(code, c.videoCode);
    EXPECT_EQ(record != nullptr, c.videoRecord);
    // PCM rows have a code and an output format but no record, so they expect 0x20000004 together
    // with E_FAIL.
    EXPECT_EQ(preset.GetAudioEncodeParam(&code, &record), c.audioRecord ? S_OK : E_FAIL);
    EXPECT_EQ(code, c.audioCode);
    LPCWSTR ext = nullptr;
    EXPECT_EQ(preset.GetContainerParam(&code, &record, &ext), S_OK);
    EXPECT_EQ(code, c.containerCode);
    EXPECT_STREQ(ext, c.ext);
    _TeskEncodeVideoFormatInfo* videoFormat = nullptr;
    // The output format is separate from the encoder record: the DVD row has a video record but no
    // video format.
    EXPECT_EQ(preset.GetVideoFormat(&videoFormat), c.videoFormat ? S_OK : E_FAIL);
    _TeskEncodeAudioFormatInfo* audioFormat = nullptr;
    EXPECT_EQ(preset.GetAudioFormat(&audioFormat), c.audioFormat ? S_OK : E_FAIL);
    // The second interface must be there in every row; what varies is whether it has a level to
    // give, and that goes with the audio format.
    platform::ComPtr<ITeskDBEncoderSetting2> level;
    ASSERT_EQ(preset.QueryInterface(platform::IidOf<ITeskDBEncoderSetting2>(), level.ReleaseAndGetVoidAddress()), S_OK);
    INT* dBx10 = nullptr;
    EXPECT_EQ(level->GetAudioLevel(&dBx10), c.audioFormat ? S_OK : E_FAIL);
  }
}

TEST(LoadEncoderPresetFileTest, H264RecordsTakeEveryElementOverTheirStartValues) {
  const Loaded loaded = LoadChecked(Document(Streams(
      kMp4, kAvc, kAac,
      "<ext>.m4v</ext><fileSplitSizeMB>4000</fileSplitSizeMB><fileSplitDurationSec>600</fileSplitDurationSec>"
      "<mp4MultiplexerType>1</mp4MultiplexerType><mp4MuxMode>1</mp4MuxMode>",
      "<vbr>0</vbr><bitrate>8000</bitrate><maxbitrate>12000</maxbitrate><profile>3</profile><level>41</level>"
      "<quality>2</quality><gpu>1</gpu><framesize><width>1920</width><height>1080</height></framesize>"
      "<dar><x>16</x><y>9</y></dar><darConversion>1</darConversion><fieldOrder>0</fieldOrder>"
      "<framerate><numerator>30000</numerator><denominator>1001</denominator></framerate>",
      "<bitrate>192</bitrate><profile>1</profile><level>2</level><audioChannel>2</audioChannel>"
      "<samplesPerSec>48000</samplesPerSec><bitsPerSample>16</bitsPerSample><audioLevelDBx10>-30</audioLevelDBx10>")));
  ASSERT_EQ(loaded.hr, S_OK);
  ITeskDBEncoderSetting& preset = *loaded.preset;

  TeskAvcEncodeParam video;
  video.RateControlMode = 0;
  // The file gives bit rates in thousands: 8000 becomes 8000000 and, further down, the audio's 192
  // becomes 192000.
  video.Bitrate = 8000000;
  video.MaxBitrate = 12000000;
  video.Profile = 3;
  video.Level = 41;
  video.EncodeQuality = 2;
  // The document has no element for these three, so the 2 is put there by the loader itself.
  video.ColorPrimaries = video.TransferCharacteristics = video.MatrixCoefficients = 2;
  ExpectRecord(VideoRecord(preset), video);

  _TeskEncodeVideoFormatInfo* format = nullptr;
  ASSERT_EQ(preset.GetVideoFormat(&format), S_OK);
  // Frame size, aspect ratio and frame rate from the video group land here and not in the encoder
  // record. In order: 1920 x 1080, 16:9, darConversion 1, fieldOrder 0, 30000/1001.
  ExpectRecord(format, _TeskEncodeVideoFormatInfo{1920, 1080, 16, 9, 1, 0, 30000, 1001});

  TeskAacEncodeParam audio;
  audio.Bitrate = 192000;
  audio.Profile = 1;
  audio.StereoMode = 2;
  ExpectRecord(AudioRecord(preset), audio);
  _TeskEncodeAudioFormatInfo* audioFormat = nullptr;
  ASSERT_EQ(preset.GetAudioFormat(&audioFormat), S_OK);
  ExpectRecord(audioFormat, _TeskEncodeAudioFormatInfo{2, 48000, 16});
  platform::ComPtr<ITeskDBEncoderSetting2> levelFace;
  ASSERT_EQ(preset.QueryInterface(platform::IidOf<ITeskDBEncoderSetting2>(), levelFace.ReleaseAndGetVoidAddress()),
            S_OK);
  INT* level = nullptr;
  ASSERT_EQ(levelFace->GetAudioLevel(&level), S_OK);
  // In tenths of a decibel, going by the element's name, so -30 is -3.0 dB. The value arrives
  // unscaled and keeps its sign.
  EXPECT_EQ(*level, -30);

  TeskMp4ContainerParam container;
  // The array behind the terminator keeps its initial content, and ExpectRecord compares that part
  // as well.
  std::wcscpy(container.FileExt, L".m4v");
  container.FileSplitSizeMB = 4000;
  container.FileSplitDurationSec = 600;
  container.MultiplexerType = 1;
  container.bUseTimeStamp = 1;
  ExpectRecord(ContainerRecord(preset), container);
  EXPECT_EQ(FileExt(preset), L".m4v");
}

// Empty groups leave every record at its start values.
TEST(LoadEncoderPresetFileTest, EmptyGroupsGiveTheStartValuesOfEachFormat) {
  // The blocks below share these expected records. AAC audio gets a start bit rate of 128000 from
  // the loader, while the video bit rate stays at the struct's initial value.
  TeskHevcEncodeParam codedVideo;
  codedVideo.RateControlMode = 1;
  codedVideo.EncodeQuality = 4;
  codedVideo.ColorPrimaries = codedVideo.TransferCharacteristics = codedVideo.MatrixCoefficients = 2;
  TeskAacEncodeParam aac;
  aac.Bitrate = 128000;
  aac.StereoMode = 1;
  TeskMptsContainerParam mpts;
  // On unless the container group says otherwise; a later test turns it off with a vbr of 0.
  mpts.bUseVBR = 1;
  std::wcscpy(mpts.FileExt, L".m2ts");
  {
    const Loaded loaded = LoadChecked(Document(Streams(kMpts, kHevc, kAac)));
    ASSERT_EQ(loaded.hr, S_OK);
    ExpectRecord(VideoRecord(*loaded.preset), codedVideo);
    _TeskEncodeVideoFormatInfo* format = nullptr;
    ASSERT_EQ(loaded.preset->GetVideoFormat(&format), S_OK);
    // The group holds no elements, yet the format exists and GetVideoFormat succeeds; its fields
    // are at their initial values.
    ExpectRecord(format, _TeskEncodeVideoFormatInfo{});
    ExpectRecord(AudioRecord(*loaded.preset), aac);
    _TeskEncodeAudioFormatInfo* audioFormat = nullptr;
    ASSERT_EQ(loaded.preset->GetAudioFormat(&audioFormat), S_OK);
    ExpectRecord(audioFormat, _TeskEncodeAudioFormatInfo{});
    ExpectRecord(ContainerRecord(*loaded.preset), mpts);
  }
  {
    const Loaded loaded = LoadChecked(Document(Streams(kWindowsMedia, kWmv, kWma)));
    ASSERT_EQ(loaded.hr, S_OK);
    // The braces give the fields not set below a defined value, which a byte comparison needs.
    TeskWmvEncodeParam wmv{};
    wmv.EncodeQuality = 4;
    wmv.VBRQuality = 80;
    wmv.ColorPrimaries = wmv.TransferCharacteristics = wmv.MatrixCoefficients = 2;
    ExpectRecord(VideoRecord(*loaded.preset), wmv);
    TeskWmaEncodeParam wma{};
    wma.Bitrate = 128000;
    ExpectRecord(AudioRecord(*loaded.preset), wma);
    TeskWmvContainerParam container;
    std::wcscpy(container.FileExt, L".wmv");
    ExpectRecord(ContainerRecord(*loaded.preset), container);
  }
  {
    // The audio group names no codec here, so the loader takes AAC, with the same start values as
    // in a full AAC preset.
    const Loaded loaded = LoadChecked(Document(Stream("container", kMp4Remux) + "<audio></audio>"));
    ASSERT_EQ(loaded.hr, S_OK);
    ExpectRecord(AudioRecord(*loaded.preset), aac);
    TeskMp4ContainerParam container;
    std::wcscpy(container.FileExt, L".mp4");
    ExpectRecord(ContainerRecord(*loaded.preset), container);
  }
  {
    const Loaded loaded = LoadChecked(Document(Streams(kHls, kAvc, kAac)));
    ASSERT_EQ(loaded.hr, S_OK);
    // The initial values of this struct are already the format's start values, so no field is set;
    // the DVD structs below work the same way.
    ExpectRecord(ContainerRecord(*loaded.preset), HlsPresetContainerParam{});
  }
  {
    const Loaded loaded = LoadChecked(Document(Stream("container", kDvdIso) + "<video/><audio/>"));
    ASSERT_EQ(loaded.hr, S_OK);
    ExpectRecord(VideoRecord(*loaded.preset), DvdIsoVideoParam{});
    ExpectRecord(AudioRecord(*loaded.preset), DvdIsoAudioParam{});
    ExpectRecord(ContainerRecord(*loaded.preset), DvdIsoContainerParam{});
  }
}

TEST(LoadEncoderPresetFileTest, OtherFormatsTakeTheirOwnElements) {
  {
    const Loaded loaded = LoadChecked(
        Document(Streams(kWindowsMedia, kWmv, kWma, "<ext>.asf</ext><fileSplitSizeMB>100</fileSplitSizeMB>",
                         "<wvc1>1</wvc1><bitrate>2000</bitrate><quality>3</quality><qualityBasedVbr>1</qualityBasedVbr>"
                         "<vbrQuality>90</vbrQuality>",
                         "<bitrate>192</bitrate><audioLevelDBx10>15</audioLevelDBx10>")));
    ASSERT_EQ(loaded.hr, S_OK);
    TeskWmvEncodeParam wmv{};
    wmv.bUseWVC1 = 1;
    wmv.Bitrate = 2000000;
    wmv.EncodeQuality = 3;
    wmv.bUseQualityBasedVBR = 1;
    wmv.VBRQuality = 90;
    wmv.ColorPrimaries = wmv.TransferCharacteristics = wmv.MatrixCoefficients = 2;
    ExpectRecord(VideoRecord(*loaded.preset), wmv);
    TeskWmaEncodeParam wma{};
    wma.Bitrate = 192000;
    ExpectRecord(AudioRecord(*loaded.preset), wma);
    TeskWmvContainerParam container;
    std::wcscpy(container.FileExt, L".asf");
    container.FileSplitSizeMB = 100;
    ExpectRecord(ContainerRecord(*loaded.preset), container);
  }
  {
    // The Video for Windows and ProRes formats read only the output video
    // format from "video", and PCM only the audio format from "audio".
    const Loaded loaded = LoadChecked(Document(Streams(
        kAvi, kVfwHqx, kPcm, {}, "<bitrate>9000</bitrate><framesize><width>720</width><height>480</height></framesize>",
        "<bitrate>9000</bitrate><samplesPerSec>44100</samplesPerSec>")));
    // Both groups carry a bitrate of 9000 that must show up nowhere: the expected video record
    // sets no bit rate, and PCM has no record to hold one.
    ASSERT_EQ(loaded.hr, S_OK);
    TeskVfwEncodeParam vfw{};
    // The number follows from the video guid, as the document has no codec element.
    vfw.Codec = 2;
    vfw.ColorPrimaries = vfw.TransferCharacteristics = vfw.MatrixCoefficients = 2;
    ExpectRecord(VideoRecord(*loaded.preset), vfw);
    _TeskEncodeVideoFormatInfo* format = nullptr;
    ASSERT_EQ(loaded.preset->GetVideoFormat(&format), S_OK);
    EXPECT_EQ(format->width, 720);
    EXPECT_EQ(format->height, 480);
    _TeskEncodeAudioFormatInfo* audioFormat = nullptr;
    ASSERT_EQ(loaded.preset->GetAudioFormat(&audioFormat), S_OK);
    // Channel count and sample size were not given and stay at -1, not 0, so an unset value can be
    // told from a real one.
    ExpectRecord(audioFormat, _TeskEncodeAudioFormatInfo{-1, 44100, -1});
  }
  {
    const Loaded loaded = LoadChecked(Document(Streams(kMov, kProResSecond, kPcm)));
    ASSERT_EQ(loaded.hr, S_OK);
    ProResPresetParam proRes;
    proRes.Variant = 1;
    ExpectRecord(VideoRecord(*loaded.preset), proRes);
  }
  {
    // This vbr sits in the container group and is a setting of the TS container, apart from the
    // vbr of a video group.
    const Loaded loaded = LoadChecked(Document(Streams(kMpts, kAvc, kAac, "<vbr>0</vbr><ext>.ts</ext>")));
    ASSERT_EQ(loaded.hr, S_OK);
    const auto* container = static_cast<const TeskMptsContainerParam*>(ContainerRecord(*loaded.preset));
    EXPECT_EQ(container->bUseVBR, 0);
    EXPECT_STREQ(container->FileExt, L".ts");
    EXPECT_EQ(FileExt(*loaded.preset), L".ts");
  }
}

TEST(LoadEncoderPresetFileTest, DvdPresetsTakeTheirRecordsAndTheAudioCodeFromTheProfile) {
  const Loaded loaded = LoadChecked(Document(
      Stream("container", kDvdIso,
             "<volumeLabel>山田 Müller DISC</volumeLabel><fileSplitSizeMB>2</fileSplitSizeMB><ext>.img</ext>") +
      "<video><vbr>0</vbr><bitrate>6000</bitrate><maxbitrate>9000</maxbitrate><videoStandard>2</videoStandard>"
      "<framesize><width>720</width><height>576</height></framesize></video>"
      "<audio><bitrate>256</bitrate><profile>2</profile></audio>"));
  ASSERT_EQ(loaded.hr, S_OK);
  DvdIsoVideoParam video;
  video.RateControlMode = 0;
  video.Bitrate = 6000000;
  video.MaxBitrate = 9000000;
  video.VideoStandard = 2;
  // The document's 720 x 576 frame size is not expected anywhere in this record.
  ExpectRecord(VideoRecord(*loaded.preset), video);
  DvdIsoAudioParam audio;
  audio.Bitrate = 256000;
  // In a DVD preset the profile chooses the codec: 2 goes into the record as it is and also
  // decides the audio code, as the table below shows.
  audio.AudioCodec = 2;
  ExpectRecord(AudioRecord(*loaded.preset), audio);
  DvdIsoContainerParam container;
  // For this container the loader puts fileSplitSizeMB into DvdLayer, so the 2 is not a size.
  container.DvdLayer = 2;
  // The label is UTF-8 in the file and has to arrive as wide text with its non-ASCII letters
  // intact.
  std::wcscpy(container.VolumeLabel, L"山田 Müller DISC");
  std::wcscpy(container.FileExt, L".img");
  ExpectRecord(ContainerRecord(*loaded.preset), container);
  EXPECT_EQ(FileExt(*loaded.preset), L".img");

  // Profiles 2 and 3 have codes of their own; a missing profile, 1 and 4 all give 0x20000003.
  const struct {
    const char* profile;
    INT code;
  } profiles[] = {{"", 0x20000003},
                  {"<profile>1</profile>", 0x20000003},
                  {"<profile>2</profile>", 0x20000001},
                  {"<profile>3</profile>", 0x20000004},
                  {"<profile>4</profile>", 0x20000003}};
  for (const auto& p : profiles) {
    SCOPED_TRACE(p.profile);
    const Loaded dvd = LoadText(Document(Stream("container", kDvdIso) + "<video/><audio>" + p.profile + "</audio>"));
    ASSERT_EQ(dvd.hr, S_OK);
    INT code = 0;
    void* record = nullptr;
    EXPECT_EQ(dvd.preset->GetAudioEncodeParam(&code, &record), S_OK);
    EXPECT_EQ(code, p.code);
  }
}

struct Refusal {
  const char* name;
  std::string text;
  // E_NOTIMPL goes with a container, video or audio group or guid that is missing or cannot be
  // read. The other faults give E_FAIL, and so does a DVD preset that lacks its video or audio
  // group.
  HRESULT hr;
  std::wstring fault;
  // False for the empty file and the mismatched end tag, which the XML parser itself turns down;
  // the other rows are well-formed and break the loader's own rules.
  bool wellFormed;
};

// A document with a name, so that the fault is the only Warn or Error line.
std::string Named(const std::string& body) { return Document("<presetName>p</presetName>" + body); }

// Callers pass tinyxml2's enum values, so the expected text follows the library's numbering.
std::wstring ErrorNumber(int number) { return L"encoder setting file load failed. err : " + std::to_wstring(number); }

// A file that breaks a rule gives exactly one Error or Warn line, the last,
// naming the first fault, and no preset.
TEST(LoadEncoderPresetFileTest, AFileThatBreaksARuleIsRefusedWithOneLineNamingTheFault) {
  // A valid trio of streams, so that in the first rows just the structure around it is at fault.
  // The loader looks for the root behind the first node: without a declaration a lone root is "not
  // found", and a comment after it is taken for the root and has the wrong name.
  const std::string avc = Streams(kMp4, kAvc, kAac);
  std::string manyElements;
  // Together with sov5client, encodePreset, presetName, container and guid this makes 4098
  // elements, over the cap of 4096.
  for (int i = 0; i < 4093; ++i) manyElements += "<x/>";
  // A bit rate is judged after scaling: 2147484 becomes 2147484000, above the 32-bit maximum of
  // 2147483647, while the message shows the figure from the file. A number with too many digits is
  // reported as 1099511627776, which is 2 to the power of 40. A frame rate of 3001/10 is 300.1 and
  // is reported as the whole number 300. The extension that is too long has 16 characters, 17 with
  // a terminator.
  const Refusal refusals[] = {
      {"no declaration", "<sov5client><encodePreset>" + avc + "</encodePreset></sov5client>", E_FAIL,
       L"encoder format invalid : root node not found", true},
      {"no declaration, comment after the root",
       "<sov5client><encodePreset>" + avc + "</encodePreset></sov5client><!-- c -->", E_FAIL,
       L"encoder format invalid : root node name is not sov5client", true},
      {"other root", "<?xml version=\"1.0\"?><sov6client><encodePreset>" + avc + "</encodePreset></sov6client>", E_FAIL,
       L"encoder format invalid : root node name is not sov5client", true},
      {"no encodePreset", "<?xml version=\"1.0\"?><sov5client><EncodePreset/></sov5client>", E_FAIL,
       L"encoder format invalid : no encode preset element", true},
      {"empty file", "", E_FAIL, ErrorNumber(tinyxml2::XML_ERROR_EMPTY_DOCUMENT), false},
      {"not well-formed", "<?xml version=\"1.0\"?><sov5client><encodePreset>" + avc + "</encodepreset></sov5client>",
       E_FAIL, ErrorNumber(tinyxml2::XML_ERROR_MISMATCHED_ELEMENT), false},
      {"no container", Named(Stream("video", kAvc)), E_NOTIMPL, L"encoder format invalid : no container node", true},
      {"container without guid", Named("<container/>"), E_NOTIMPL, L"encoder format invalid : no container guid", true},
      {"empty container guid", Named("<container><guid/></container>"), E_NOTIMPL,
       L"encoder format invalid : no container guid text", true},
      {"braced container guid", Named(Stream("container", "{" + std::string(kMp4Remux) + "}")), E_NOTIMPL,
       L"container guid parse error", true},
      {"braced video guid", Named(Streams(kMp4, "{" + std::string(kAvc) + "}", kAac)), E_NOTIMPL,
       L"video guid parse error", true},
      {"short audio guid", Named(Streams(kMp4, kAvc, kAac.substr(1))), E_NOTIMPL, L"audio guid parse error", true},
      {"no video", Named(Stream("container", kMp4) + Stream("audio", kAac)), E_NOTIMPL,
       L"encoder format invalid : no video node", true},
      {"structural names keep their case", Named(Stream("container", kMp4) + Stream("Video", kAvc)), E_NOTIMPL,
       L"encoder format invalid : no video node", true},
      {"video without guid", Named(Stream("container", kMp4) + "<video/>" + Stream("audio", kAac)), E_NOTIMPL,
       L"encoder format invalid : no video guid", true},
      {"no audio", Named(Stream("container", kMp4) + Stream("video", kAvc)), E_NOTIMPL,
       L"encoder format invalid : no audio node", true},
      {"unknown combination", Named(Streams(kMp4, kHevc, kPcm)), E_FAIL, L"unknown format", true},
      {"unknown container", Named(Stream("container", kAvc)), E_FAIL, L"unknown format", true},
      {"DVD without video", Named(Stream("container", kDvdIso) + "<audio/>"), E_FAIL,
       L"encoder format invalid : no video node", true},
      {"DVD without audio", Named(Stream("container", kDvdIso) + "<video/>"), E_FAIL,
       L"encoder format invalid : no audio node", true},
      {"frame size too large",
       Named(Streams(kMp4, kAvc, kAac, {}, "<framesize><width>100000</width><height>1080</height></framesize>")),
       E_FAIL, L"encoder format invalid : width out of range : 100000", true},
      {"zero frame height",
       Named(Streams(kMp4, kAvc, kAac, {}, "<framesize><width>1920</width><height>0</height></framesize>")), E_FAIL,
       L"encoder format invalid : height out of range : 0", true},
      {"bit rate beyond 32 bits", Named(Streams(kMp4, kAvc, kAac, {}, "<bitrate>2147484</bitrate>")), E_FAIL,
       L"encoder format invalid : bitrate out of range : 2147484", true},
      {"negative bit rate", Named(Streams(kMp4, kAvc, kAac, {}, {}, "<bitrate>-128</bitrate>")), E_FAIL,
       L"encoder format invalid : bitrate out of range : -128", true},
      {"huge bit rate", Named(Streams(kMp4, kAvc, kAac, {}, "<MaxBitrate>99999999999999999999</MaxBitrate>")), E_FAIL,
       L"encoder format invalid : MaxBitrate out of range : 1099511627776", true},
      {"frame rate too high",
       Named(Streams(kMp4, kAvc, kAac, {},
                     "<framerate><numerator>3001</numerator><denominator>10</denominator></framerate>")),
       E_FAIL, L"encoder format invalid : framerate out of range : 300", true},
      {"zero frame rate denominator",
       Named(Streams(kMp4, kAvc, kAac, {},
                     "<framerate><numerator>30</numerator><denominator>0</denominator></framerate>")),
       E_FAIL, L"encoder format invalid : denominator out of range : 0", true},
      {"too many channels", Named(Streams(kAvi, kVfwDv, kPcm, {}, {}, "<audioChannel>64</audioChannel>")), E_FAIL,
       L"encoder format invalid : audioChannel out of range : 64", true},
      {"sampling rate too low", Named(Streams(kMxf, kM2v, kPcm, {}, {}, "<samplesPerSec>100</samplesPerSec>")), E_FAIL,
       L"encoder format invalid : samplesPerSec out of range : 100", true},
      {"sample size too large", Named(Streams(kMp4, kAvc, kAac, {}, {}, "<bitsPerSample>64</bitsPerSample>")), E_FAIL,
       L"encoder format invalid : bitsPerSample out of range : 64", true},
      {"negative split size", Named(Streams(kMp4, kAvc, kAac, "<fileSplitSizeMB>-1</fileSplitSizeMB>")), E_FAIL,
       L"encoder format invalid : fileSplitSizeMB out of range : -1", true},
      {"negative split time",
       Named(Stream("container", kMptsPartialCopy, "<fileSplitDurationSec>-5</fileSplitDurationSec>")), E_FAIL,
       L"encoder format invalid : fileSplitDurationSec out of range : -5", true},
      {"extension too long", Named(Streams(kMp4, kAvc, kAac, "<ext>.abcdefghijklmno</ext>")), E_FAIL,
       L"encoder format invalid : ext too long : .abcdefghijklmno", true},
      {"extension leaving the folder", Named(Streams(kMpts, kAvc, kAac, "<ext>./../x</ext>")), E_FAIL,
       L"encoder format invalid : ext is not a file extension : ./../x", true},
      {"extension without a dot", Named(Stream("container", kSmartRenderer, "<ext>ts</ext>")), E_FAIL,
       L"encoder format invalid : ext is not a file extension : ts", true},
      {"volume label too long",
       Named(Stream("container", kDvdIso, "<volumeLabel>" + std::string(40, 'V') + "</volumeLabel>") +
             "<video/><audio/>"),
       E_FAIL, L"encoder format invalid : volumeLabel too long : " + std::wstring(40, L'V'), true},
      {"more elements than a preset needs", Named(Stream("container", kMp4Remux) + manyElements), E_FAIL,
       L"encoder format invalid : more than 4096 elements", true},
      {"larger than a preset file",
       Named(Stream("container", kMp4Remux) + "<!--" + std::string(1024 * 1024, 'c') + "-->"), E_FAIL,
       ErrorNumber(tinyxml2::XML_ERROR_FILE_READ_ERROR) + L", larger than 1048576 bytes", true},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    if (r.wellFormed) {
      EXPECT_TRUE(WellFormed(r.text));
    }
    const Loaded loaded = LoadText(r.text);
    EXPECT_EQ(loaded.hr, r.hr);
    EXPECT_EQ(loaded.preset, nullptr);
    // One line at Warn or Error level and no more: loading has to stop at the first fault without
    // a second report.
    EXPECT_EQ(loaded.Faults(), std::vector<std::wstring>{r.fault});
    ASSERT_FALSE(loaded.lines.empty());
    // lines holds the Info lines too, so this shows that nothing at all is logged after the fault.
    EXPECT_EQ(loaded.lines.back().text, r.fault);
  }
}

// The element cap counts every element of the document: one below it loads.
TEST(LoadEncoderPresetFileTest, ADocumentJustUnderTheElementCapLoads) {
  std::string filler;
  // sov5client, encodePreset, container and guid are the other four.
  for (int i = 0; i < 4092; ++i) filler += "<x/>";
  // 4092 fillers and the four others make 4096, which still loads; one more makes 4097 and is
  // refused. The document has no presetName, since that would count as well.
  EXPECT_EQ(LoadText(Document(Stream("container", kMp4Remux) + filler)).hr, S_OK);
  EXPECT_EQ(LoadText(Document(Stream("container", kMp4Remux) + filler + "<x/>")).hr, E_FAIL);
}

TEST(LoadEncoderPresetFileTest, AMissingFileOrOneThatIsNoRegularFileIsRefusedBeforeParsing) {
  const PresetFolder folder;
  // The name is not ASCII, so the log line also checks how the path is converted.
  const std::wstring missing = platform::WideFromPath(folder.Folder() / "山田.xml");
  Loaded loaded = Load(missing);
  EXPECT_EQ(loaded.hr, E_FAIL);
  EXPECT_EQ(loaded.Faults(), std::vector<std::wstring>{L"setting file not exists : " + missing});

  std::filesystem::create_directory(folder.Folder() / "folder.xml");
  loaded = Load(platform::WideFromPath(folder.Folder() / "folder.xml"));
  EXPECT_EQ(loaded.hr, E_FAIL);
  // A folder does exist, so it gets past the "not exists" check and is refused with the error
  // number for a file that cannot be opened.
  EXPECT_EQ(loaded.Faults(), std::vector<std::wstring>{ErrorNumber(tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED)});

  // A pipe would hold a reader that waits for a writer for ever.
  const std::filesystem::path fifo = folder.Folder() / "fifo.xml";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  loaded = Load(platform::WideFromPath(fifo));
  EXPECT_EQ(loaded.hr, E_FAIL);
  EXPECT_EQ(loaded.Faults(), std::vector<std::wstring>{ErrorNumber(tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED)});

  // The file is missing too, yet the answer is E_POINTER and not E_FAIL: the null output is
  // noticed before the file is looked for.
  EXPECT_EQ(LoadEncoderPresetFile(nullptr, missing, nullptr), E_POINTER);
}

// What the file gave before the fault is logged at Info level ahead of the
// fault's line.
TEST(LoadEncoderPresetFileTest, TheIdentifiersReadAreLoggedBeforeTheFault) {
  // Each guid is valid by itself, but HEVC with PCM in MP4 is no known combination. The document
  // has no name either, and no line about that appears, because loading stops before the name is
  // read.
  const Loaded loaded = LoadText(Document(Streams(kMp4, kHevc, kPcm)));
  const std::vector<RecordingTeskLogger::Line> expected = {
      {Level::Info, L"container guid : " + platform::Utf8ToWide(kMp4)},
      {Level::Info, L"video guid : " + platform::Utf8ToWide(kHevc)},
      {Level::Info, L"audio guid : " + platform::Utf8ToWide(kPcm)},
      {Level::Warn, L"unknown format"},
  };
  EXPECT_EQ(loaded.lines, expected);
}

}  // namespace
