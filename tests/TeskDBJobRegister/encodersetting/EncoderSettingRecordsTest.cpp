// Which encode settings records a database preset keeps, by format code:
// a private copy of the whole record of the type the code names, the code
// for none in place of a code it does not know, the disc image preset's own
// records whatever its codes say, and the MP4 record's work folder.

#include <cstring>
#include <cwchar>
#include <string>

#include "EncoderSettingTestSupport.h"

namespace {

// A format code as given, with a record of size bytes (0: none given).
struct Given {
  // Across the cases video codes start with 1, audio codes with 2 and container codes with 4 as
  // the top hex digit, and each kind's code for none is that digit followed by zeros.
  INT code;
  // Zero makes the test pass a null pointer, not a pointer to an empty buffer.
  std::size_t size;
};

// The code the preset reports and whether it keeps a record.
struct Kept {
  // Differs from the given code when that one is not known for its kind: 0x10000003 given as video
  // comes back as 0x10000000.
  INT code;
  // Independent of the code: a known code given without a record, or one that has no record type
  // such as PCM, keeps its code while this is false.
  bool record;
};

struct KindCase {
  Given given;
  Kept kept;
};

// Used both to clear the pointer in the caller's record and to leave it out of the comparison, so
// the two stay in step.
constexpr std::size_t kMp4WorkFolder = offsetof(TeskMp4ContainerParam, pWorkFolderPath);

// A caller's record for the case, holding a null work folder where the MP4
// record has its pointer.
std::vector<std::byte> CallerRecord(const Given& given) {
  std::vector<std::byte> record = PatternRecord(given.size);
  // Pattern bytes in this place would be taken for an address and read as text. The size condition
  // makes sure the pointer lies inside the buffer before it is cleared.
  if (given.code == 0x40000003 && given.size == sizeof(TeskMp4ContainerParam))
    std::memset(record.data() + kMp4WorkFolder, 0, sizeof(wchar_t*));
  return record;
}

// Whether the kept record is the caller's, byte for byte over its size (the
// MP4 work folder pointer aside, which the preset points at its own text).
bool SameBytes(const void* kept, const std::vector<std::byte>& given, INT code, INT table) {
  const auto* bytes = static_cast<const std::byte*>(kept);
  // The disc image preset keeps its own container record even under the MP4 code, and that record
  // has no work folder pointer, so it is compared whole like the rest.
  if (code != 0x40000003 || table == TeskEncoderTable_DvdIso)
    return std::memcmp(bytes, given.data(), given.size()) == 0;
  // The comparison runs in two parts, from the start up to the pointer and from the first byte
  // after it to the end, so fields on both sides remain covered.
  const std::size_t after = kMp4WorkFolder + sizeof(wchar_t*);
  return std::memcmp(bytes, given.data(), kMp4WorkFolder) == 0 &&
         std::memcmp(bytes + after, given.data() + after, given.size() - after) == 0;
}

using EncoderSettingRecords = EncoderSettingTest;

TEST_F(EncoderSettingRecords, KeepsTheRecordEachFormatCodeNames) {
  // Each case sets video, audio and container on a single preset, so a rule for one kind that
  // affects another would show up.
  struct Case {
    const char* name;
    INT table;
    KindCase video;
    KindCase audio;
    KindCase container;
  };
  // Also used where a record is offered but must be dropped, as with the PCM audio of the "HQ"
  // case: a pointer being present is not enough for it to be kept.
  constexpr std::size_t V = 320;  // the size of most settings records
  // In each pair the first braces are what the caller gives and the second what the preset must
  // report. Under "codes of the wrong kind" 0x20000002, a known audio code, is given as video and
  // comes back as 0x10000000 without a record. The still codes are tried at 0x10001000 and
  // 0x10001006, which are kept, and at 0x10001007, which is not.
  const Case cases[] = {
      {"H.264, AAC, MP4",
       0,
       {{0x10000002, sizeof(TeskAvcEncodeParam)}, {0x10000002, true}},
       {{0x20000002, sizeof(TeskAacEncodeParam)}, {0x20000002, true}},
       {{0x40000003, sizeof(TeskMp4ContainerParam)}, {0x40000003, true}}},
      {"MPEG-2, MPEG audio, program stream",
       12,
       {{0x10000001, sizeof(TeskM2vEncodeParam)}, {0x10000001, true}},
       {{0x20000001, sizeof(TeskMpaEncodeParam)}, {0x20000001, true}},
       {{0x40000001, sizeof(TeskM2psContainerParam)}, {0x40000001, true}}},
      {"Windows Media",
       3,
       {{0x10000004, sizeof(TeskWmvEncodeParam)}, {0x10000004, true}},
       {{0x20000005, sizeof(TeskWmaEncodeParam)}, {0x20000005, true}},
       {{0x40000005, sizeof(TeskWmvContainerParam)}, {0x40000005, true}}},
      {"DV, PCM, AVI",
       6,
       {{0x10000005, sizeof(TeskVfwEncodeParam)}, {0x10000005, true}},
       {{0x20000004, 0}, {0x20000004, false}},
       {{0x40000004, sizeof(TeskWmvContainerParam)}, {0x40000004, true}}},
      {"HQ",
       6,
       {{0x10000006, sizeof(TeskVfwEncodeParam)}, {0x10000006, true}},
       {{0x20000004, V}, {0x20000004, false}},
       {{0x40000004, sizeof(TeskWmvContainerParam)}, {0x40000004, true}}},
      {"Lossless",
       6,
       {{0x10000007, sizeof(TeskVfwEncodeParam)}, {0x10000007, true}},
       {{0, 0}, {0x20000000, false}},
       {{0x40000004, sizeof(TeskWmvContainerParam)}, {0x40000004, true}}},
      {"HQX",
       6,
       {{0x10000012, sizeof(TeskVfwEncodeParam)}, {0x10000012, true}},
       {{0, 0}, {0x20000000, false}},
       {{0, 0}, {0x40000000, false}}},
      {"Motion JPEG",
       5,
       {{0x10000009, sizeof(TeskMJpegEncodeParam)}, {0x10000009, true}},
       {{0, 0}, {0x20000000, false}},
       {{0, 0}, {0x40000000, false}}},
      {"HEVC, transport stream",
       8,
       {{0x10000015, sizeof(TeskHevcEncodeParam)}, {0x10000015, true}},
       {{0x20000002, sizeof(TeskAacEncodeParam)}, {0x20000002, true}},
       {{0x40000002, sizeof(TeskMptsContainerParam)}, {0x40000002, true}}},
      {"VP9, Opus, WebM",
       18,
       {{0x10000017, sizeof(TeskVp9EncodeParam)}, {0x10000017, true}},
       {{0x20000008, sizeof(TeskOpusEncodeParam)}, {0x20000008, true}},
       {{0x4000000c, sizeof(TeskWebmContainerParam)}, {0x4000000c, true}}},
      {"AV1, Matroska",
       17,
       {{0x10000018, sizeof(TeskAv1EncodeParam)}, {0x10000018, true}},
       {{0x20001000, 0}, {0x20001000, false}},
       {{0x4000000b, sizeof(TeskWebmContainerParam)}, {0x4000000b, true}}},
      {"first still code",
       14,
       {{0x10001000, sizeof(TeskStillEncodeParam)}, {0x10001000, true}},
       {{0x20001000, V}, {0x20001000, false}},
       {{0x4000000a, sizeof(TeskStillContainerParam)}, {0x4000000a, true}}},
      {"PNG still",
       16,
       {{0x10001003, sizeof(TeskStillEncodeParam)}, {0x10001003, true}},
       {{0, 0}, {0x20000000, false}},
       {{0x4000000a, sizeof(TeskStillContainerParam)}, {0x4000000a, true}}},
      {"last still code",
       16,
       {{0x10001006, sizeof(TeskStillEncodeParam)}, {0x10001006, true}},
       {{0, 0}, {0x20000000, false}},
       {{0, 0}, {0x40000000, false}}},
      {"still codec 255",
       15,
       {{0x10001101, sizeof(TeskStillEncodeParam)}, {0x10001101, true}},
       {{0, 0}, {0x20000000, false}},
       {{0, 0}, {0x40000000, false}}},
      {"PCM in WAVE",
       13,
       {{0x10000100, V}, {0x10000100, false}},
       {{0x20000004, 0}, {0x20000004, false}},
       {{0x40001001, sizeof(TeskWaveContainerParam)}, {0x40001001, true}}},
      {"codes the table does not know",
       0,
       {{0x10000003, V}, {0x10000000, false}},
       {{0x20000003, V}, {0x20000000, false}},
       {{0x40000006, V}, {0x40000000, false}}},
      {"still and container codes beyond the table",
       0,
       {{0x10001007, V}, {0x10000000, false}},
       {{0x20000009, V}, {0x20000000, false}},
       {{0x40000008, V}, {0x40000000, false}}},
      {"codes of the wrong kind",
       0,
       {{0x20000002, V}, {0x10000000, false}},
       {{0x10000002, V}, {0x20000000, false}},
       {{0x10000002, V}, {0x40000000, false}}},
      {"known codes without records",
       0,
       {{0x10000002, 0}, {0x10000002, false}},
       {{0x20000002, 0}, {0x20000002, false}},
       {{0x40000002, 0}, {0x40000002, false}}},
      {"disc image: its own records whatever the codes",
       TeskEncoderTable_DvdIso,
       {{0x10000002, sizeof(DvdIsoVideoParam)}, {0x10000002, true}},
       {{0x20000003, sizeof(DvdIsoAudioParam)}, {0x20000003, true}},
       {{0x40000003, sizeof(DvdIsoContainerParam)}, {0x40000003, true}}},
      {"disc image with its usual codes",
       TeskEncoderTable_DvdIso,
       {{0x10000001, sizeof(DvdIsoVideoParam)}, {0x10000001, true}},
       {{0x20000001, sizeof(DvdIsoAudioParam)}, {0x20000001, true}},
       {{0x40000008, sizeof(DvdIsoContainerParam)}, {0x40000008, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The three buffers live until the end of the pass, because the fields only point into them
    // and the comparisons below read them again.
    const std::vector<std::byte> video = CallerRecord(c.video.given);
    const std::vector<std::byte> audio = CallerRecord(c.audio.given);
    const std::vector<std::byte> container = CallerRecord(c.container.given);
    // Built anew for each case, so no code or pointer is left over from the one before.
    CDBEncoderSetting::Fields fields;
    fields.table = c.table;
    fields.videoCode = c.video.given.code;
    fields.videoParam = c.video.given.size ? video.data() : nullptr;
    fields.audioCode = c.audio.given.code;
    fields.audioParam = c.audio.given.size ? audio.data() : nullptr;
    fields.containerCode = c.container.given.code;
    fields.containerParam = c.container.given.size ? container.data() : nullptr;
    fields.containerText = L".mp4";
    const ComPtr<ITeskDBEncoderSetting> preset = MakePreset(fields);
    ASSERT_TRUE(preset);

    // The code and record variables serve all three calls without being reset, so a call that left
    // them unwritten would show the previous kind's values and fail.
    INT code = -1;
    void* record = nullptr;
    LPCWSTR fileExt = nullptr;
    // A preset without a video record answers with a failure, but the code must be written all the
    // same, as the next check shows.
    EXPECT_EQ(preset->GetVideoEncodeParam(&code, &record), c.video.kept.record ? S_OK : E_FAIL);
    EXPECT_EQ(code, c.video.kept.code);
    EXPECT_EQ(record != nullptr, c.video.kept.record);
    if (record) {
      // Another address than the caller's means the preset made its own copy; the bytes are
      // compared separately.
      EXPECT_NE(record, static_cast<const void*>(video.data()));
      EXPECT_TRUE(SameBytes(record, video, c.video.given.code, c.table)) << "video";
    }
    // Missing audio gives S_FALSE, a success code, where missing video or container gives E_FAIL.
    // A caller that tests only for failure has to look at the record as well.
    EXPECT_EQ(preset->GetAudioEncodeParam(&code, &record), c.audio.kept.record ? S_OK : S_FALSE);
    EXPECT_EQ(code, c.audio.kept.code);
    EXPECT_EQ(record != nullptr, c.audio.kept.record);
    if (record) {
      EXPECT_TRUE(SameBytes(record, audio, c.audio.given.code, c.table)) << "audio";
    }
    EXPECT_EQ(preset->GetContainerParam(&code, &record, &fileExt), c.container.kept.record ? S_OK : E_FAIL);
    EXPECT_EQ(code, c.container.kept.code);
    // The extension is expected in every case, including those where the call returns E_FAIL for
    // want of a container record.
    EXPECT_STREQ(fileExt, L".mp4");
    EXPECT_EQ(record != nullptr, c.container.kept.record);
    if (record) {
      EXPECT_TRUE(SameBytes(record, container, c.container.given.code, c.table)) << "container";
    }
  }
}

TEST_F(EncoderSettingRecords, ADiscImagePresetWithoutItsRecordsIsRefused) {
  const DvdIsoVideoParam video;
  const DvdIsoAudioParam audio;
  const DvdIsoContainerParam container;
  CDBEncoderSetting::Fields fields;
  fields.table = TeskEncoderTable_DvdIso;
  fields.videoParam = &video;
  fields.audioParam = &audio;
  fields.containerParam = &container;
  // With the three records in place creation succeeds, so each refusal below is due to the one
  // record taken away.
  EXPECT_TRUE(MakePreset(fields));
  for (int missing = 0; missing < 3; ++missing) {
    // A fresh copy each time means just one record is missing per pass: video at 0, audio at 1 and
    // container at 2.
    CDBEncoderSetting::Fields without = fields;
    (missing == 0 ? without.videoParam : missing == 1 ? without.audioParam : without.containerParam) = nullptr;
    // A made-up address that is only compared and not followed. Null would not do, since a call
    // that cleared the output could not be told from one that left it alone.
    ITeskDBEncoderSetting* const untouched = reinterpret_cast<ITeskDBEncoderSetting*>(0x1234);
    ITeskDBEncoderSetting* preset = untouched;
    // Calls Create directly because the check needs the exact error code and the output pointer as
    // the call left it.
    EXPECT_EQ(CDBEncoderSetting::Create(without, nullptr, &preset), E_INVALIDARG) << missing;
    EXPECT_EQ(preset, untouched);
  }
}

// The engine opens the work folder the MP4 record points to long after the
// query that filled it has let its text go.
TEST_F(EncoderSettingRecords, TheMp4RecordPointsToTheWorkFolderThePresetKeeps) {
  // A null folder and an empty one are given differently but must end the same, as an empty text.
  const struct {
    const char* name;
    const wchar_t* folder;
    const wchar_t* kept;
  } cases[] = {
      {"no folder", nullptr, L""},
      {"an empty folder", L"", L""},
      {"a folder", L"/var/tmp/山田 Müller", L"/var/tmp/山田 Müller"},
  };
  for (const auto& c : cases) {
    // The text sits in a string of the test's own, so it can be overwritten after the preset is
    // made.
    std::wstring callersText = c.folder ? c.folder : L"";
    TeskMp4ContainerParam given{};
    given.MultiplexerType = 1;
    // Keeps null apart from empty: without the condition the first case would pass a pointer to an
    // empty string and repeat the second.
    given.pWorkFolderPath = c.folder ? callersText.c_str() : nullptr;
    CDBEncoderSetting::Fields fields;
    fields.containerCode = 0x40000003;
    fields.containerParam = &given;
    const ComPtr<ITeskDBEncoderSetting> preset = MakePreset(fields);
    ASSERT_TRUE(preset) << c.name;
    // Has to come after the preset is made and before its record is read. If the preset had kept
    // the caller's pointer, it would no longer find the folder there, as the string now holds
    // forty letters z.
    callersText.assign(40, L'z');
    INT code = 0;
    void* record = nullptr;
    LPCWSTR fileExt = nullptr;
    ASSERT_EQ(preset->GetContainerParam(&code, &record, &fileExt), S_OK) << c.name;
    const auto* kept = static_cast<const TeskMp4ContainerParam*>(record);
    // Holds even when the caller gave null, so code reading the kept record gets a string, empty
    // at worst. It is fatal because the text is read below.
    ASSERT_NE(kept->pWorkFolderPath, nullptr) << c.name;
    EXPECT_NE(kept->pWorkFolderPath, given.pWorkFolderPath) << c.name;
    EXPECT_STREQ(kept->pWorkFolderPath, c.kept) << c.name;
    // Replacing the pointer must leave the other fields as given; 1 differs from the zero the
    // record started with, so a lost copy would show.
    EXPECT_EQ(kept->MultiplexerType, 1) << c.name;
  }
}

}  // namespace
