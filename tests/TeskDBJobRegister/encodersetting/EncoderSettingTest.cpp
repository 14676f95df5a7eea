// The database preset object: the faces it answers, the output rules of
// dummy presets, its lists of shared records, its post actions and its
// other records.

#include <climits>
#include <cwchar>
#include <functional>
#include <memory>

#include "EncoderSettingTestSupport.h"
#include "support/References.h"

namespace {

// A post-action list that holds nothing; only its references matter here.
class EmptyPostActions final : public platform::ComObject<ITeskDBPostActionSettingEnumerator> {
 public:
  // An empty list: with a count of 0 there is no valid index, so Get refuses whichever one it is
  // given.
  INT GetCount() noexcept override { return 0; }
  HRESULT Get(INT, ITeskDBPostActionSetting**) noexcept override { return E_INVALIDARG; }
};

// The returned pointer holds the only reference, which is the baseline for the reference counts in
// the tests below. A test that passes the list to Create adds one more first, because Create takes
// a reference over.
ComPtr<ITeskDBPostActionSettingEnumerator> NewPostActions() {
  ComPtr<ITeskDBPostActionSettingEnumerator> list;
  EXPECT_EQ(platform::CreateComObject<EmptyPostActions>(list.ReleaseAndGetAddressOf(), platform::NoInit{}), S_OK);
  return list;
}

using EncoderSetting = EncoderSettingTest;

// Which interfaces a preset answers depends on its records. The four cases combine the two
// optional records, and each case asks for every interface in the list.
TEST_F(EncoderSetting, AnswersTheAudioLevelAndChannelMappingFacesOnlyWithThoseRecords) {
  // A level of 0 is a real level. Whether there is one is told by the pointer, not by the value.
  const INT silentLevel = 0;
  const _TeskEncodeAudioChannelMappingInfo mapping;
  struct Case {
    const char* name;
    const INT* level;
    const _TeskEncodeAudioChannelMappingInfo* mapping;
  };
  const Case cases[] = {
      {"neither", nullptr, nullptr},
      {"a level of 0 dB", &silentLevel, nullptr},
      {"a channel mapping", nullptr, &mapping},
      {"both", &silentLevel, &mapping},
  };
  for (const Case& c : cases) {
    // Fresh fields for each case, so a record set in one can't leak into the next.
    CDBEncoderSetting::Fields fields;
    fields.audioLevel = c.level;
    fields.audioChannelMapping = c.mapping;
    const ComPtr<ITeskDBEncoderSetting> preset = MakePreset(fields);
    ASSERT_TRUE(preset);
    // The expected answers are worked out from the case: interface 2 needs a level and interface 4
    // a mapping. Interface 10 and the enumerator are refused in every case, and the others are
    // answered in every case.
    const struct {
      const char* face;
      IID iid;
      bool answered;
    } faces[] = {
        {"IUnknown", IID_IUnknown, true},
        {"1", IID_ITeskDBEncoderSetting, true},
        {"2", IID_ITeskDBEncoderSetting2, c.level != nullptr},
        {"3", IID_ITeskDBEncoderSetting3, true},
        {"4", IID_ITeskDBEncoderSetting4, c.mapping != nullptr},
        {"5", IID_ITeskDBEncoderSetting5, true},
        {"6", IID_ITeskDBEncoderSetting6, true},
        {"7", IID_ITeskDBEncoderSetting7, true},
        {"8", IID_ITeskDBEncoderSetting8, true},
        {"9", IID_ITeskDBEncoderSetting9, true},
        {"10, the preset files' own", IID_ITeskDBEncoderSetting10, false},
        {"11", IID_ITeskDBEncoderSetting11, true},
        {"12", IID_ITeskDBEncoderSetting12, true},
        {"13", IID_ITeskDBEncoderSetting13, true},
        {"14", IID_ITeskDBEncoderSetting14, true},
        {"the list", IID_ITeskDBEncoderSettingEnumerator, false},
    };
    for (const auto& f : faces) {
      void* face = nullptr;
      EXPECT_EQ(preset->QueryInterface(f.iid, &face), f.answered ? S_OK : E_NOINTERFACE) << c.name << ", " << f.face;
      // The pointer has to agree with the answer: set on success, still null on refusal.
      EXPECT_EQ(face != nullptr, f.answered) << c.name << ", " << f.face;
      // A successful QueryInterface adds a reference, which has to be released or the preset would
      // outlive the case.
      if (face) static_cast<IUnknown*>(face)->Release();
    }
    if (c.level) {
      INT* level = nullptr;
      ASSERT_EQ(Query<ITeskDBEncoderSetting2>(preset)->GetAudioLevel(&level), S_OK);
      // Reads back the 0, so a zero level is stored and not taken for a missing one.
      EXPECT_EQ(*level, 0);
    }
  }
}

TEST_F(EncoderSetting, ADummyPresetNeedsItsFileDestinationAndMayProduceNoFile) {
  // The last two members are only compared when creation succeeds, so they are 0 for the refused
  // case.
  struct Case {
    const char* name;
    INT table;
    bool destination;
    const wchar_t* folder;
    INT noFileCopy;
    HRESULT expected;
    INT folderRequired;
    INT outputFile;
  };
  // Only a dummy preset without a destination record is refused. Otherwise a folder is required
  // when none is given, and a file is produced. The no-copy flag turns both answers to 0, but for
  // the dummy table alone: with the flag set and no folder, the dummy answers 0 and 0, the encode
  // preset 1 and 1.
  const Case cases[] = {
      {"dummy without a destination", TeskEncoderTable_DummyEncoder, false, L"", 0, E_FAIL, 0, 0},
      {"dummy without a folder", TeskEncoderTable_DummyEncoder, true, L"", 0, S_OK, 1, 1},
      {"dummy with a folder", TeskEncoderTable_DummyEncoder, true, L"//server/共有", 0, S_OK, 0, 1},
      {"dummy without file copy", TeskEncoderTable_DummyEncoder, true, L"", 1, S_OK, 0, 0},
      {"dummy with a folder but no file copy", TeskEncoderTable_DummyEncoder, true, L"/srv/out", 1, S_OK, 0, 0},
      {"encode preset without a destination", 0, false, L"", 0, S_OK, 1, 1},
      {"encode preset with a folder", 0, true, L"/srv/out", 0, S_OK, 0, 1},
      {"encode preset: the no-copy flag is the dummy's only", 0, true, L"", 1, S_OK, 1, 1},
  };
  for (const Case& c : cases) {
    _TeskEncodeFileDestInfo destination;
    std::wcscpy(destination.file_dest_folder, c.folder);
    destination.no_file_copy = c.noFileCopy;
    CDBEncoderSetting::Fields fields;
    fields.table = c.table;
    // A null pointer means no destination record, which is different from a record whose folder is
    // empty.
    fields.fileDest = c.destination ? &destination : nullptr;
    const ComPtr<ITeskDBPostActionSettingEnumerator> postActions = NewPostActions();
    // Without this extra reference, Create would take over the one that the local pointer releases
    // at the end of the pass.
    postActions->AddRef();  // the reference Create takes over
    ComPtr<ITeskDBEncoderSetting> preset;
    EXPECT_EQ(CDBEncoderSetting::Create(fields, postActions.Get(), preset.ReleaseAndGetAddressOf()), c.expected)
        << c.name;
    // After success there are two references, the test's and the preset's. After a refusal only
    // the test's is left, so Create must release what it was given on failure too.
    EXPECT_EQ(References(postActions.Get()), c.expected == S_OK ? 2u : 1u)
        << c.name << ": the reference handed in was kept or given back";
    if (FAILED(c.expected)) {
      // A failed creation leaves the output null, and there is no preset to ask anything further.
      EXPECT_EQ(preset, nullptr) << c.name;
      continue;
    }
    EXPECT_EQ(Query<ITeskDBEncoderSetting7>(preset)->IsDestinationFolderRequired(), c.folderRequired) << c.name;
    EXPECT_EQ(Query<ITeskDBEncoderSetting7>(preset)->IsOutputFileProduced(), c.outputFile) << c.name;
    _TeskEncodeFileDestInfo* kept = nullptr;
    // An encode preset may be created without a destination, but asking for the record then fails.
    EXPECT_EQ(Query<ITeskDBEncoderSetting3>(preset)->GetFileDestination(&kept), c.destination ? S_OK : E_FAIL);
    if (kept) {
      EXPECT_STREQ(kept->file_dest_folder, c.folder) << c.name;
    }
    // The interfaces queried above were temporaries and are already released, so this drops the
    // last reference to the preset.
    preset = nullptr;
    EXPECT_EQ(References(postActions.Get()), 1u) << c.name << ": the preset let its post actions go";
  }
}

// Covers a preset with post actions, one without, and a creation that is refused, with the list's
// reference count checked at the end.
TEST_F(EncoderSetting, HandsOutItsPostActionsOnlyWhenItHasThem) {
  const ComPtr<ITeskDBPostActionSettingEnumerator> postActions = NewPostActions();
  postActions->AddRef();
  ComPtr<ITeskDBEncoderSetting> with;
  ASSERT_EQ(CDBEncoderSetting::Create({}, postActions.Get(), with.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<ITeskDBPostActionSettingEnumerator> got;
  ASSERT_EQ(Query<ITeskDBEncoderSetting8>(with)->GetPostActionEnumerator(got.ReleaseAndGetAddressOf()), S_OK);
  // The very list that was handed in comes back, not a copy.
  EXPECT_EQ(got, postActions);
  EXPECT_EQ(Query<ITeskDBEncoderSetting8>(with)->HasPostActions(), 1);

  const ComPtr<ITeskDBEncoderSetting> without = MakePreset({});
  // A marker address that is never followed. It only shows whether the failing getter writes to
  // its output.
  auto* const untouched = reinterpret_cast<ITeskDBPostActionSettingEnumerator*>(0x1234);
  ITeskDBPostActionSettingEnumerator* none = untouched;
  EXPECT_EQ(Query<ITeskDBEncoderSetting8>(without)->HasPostActions(), 0);
  EXPECT_EQ(Query<ITeskDBEncoderSetting8>(without)->GetPostActionEnumerator(&none), E_NOINTERFACE);
  // On this refusal the output is left alone, unlike GetVideoFormat on a preset without that
  // record, which sets it to null. A caller must go by the answer here.
  EXPECT_EQ(none, untouched);

  // One more reference for the next call to consume, since Create takes it over even when it
  // refuses.
  postActions->AddRef();
  // With nowhere to put the preset, creation is refused as an invalid argument.
  EXPECT_EQ(CDBEncoderSetting::Create({}, postActions.Get(), nullptr), E_INVALIDARG);
  // Both of these hold the list, one directly and one through its preset. They have to go first,
  // so that a count above 1 can only come from the refused creation.
  got = nullptr;
  with = nullptr;
  EXPECT_EQ(References(postActions.Get()), 1u) << "a refused creation gives the reference back as well";
}

// The four lists hold shared pointers. The test follows one record through them: handed out
// without a copy, counted while the preset lives, and still usable after it is gone.
TEST_F(EncoderSetting, SharesItsListedRecordsAndRefusesIndexesOutsideThem) {
  auto watermark = std::make_shared<_TeskEncodeWatermarkInfo>();
  watermark->layer_index = 10000;
  auto thumbnail = std::make_shared<_TeskEncodeThumbnailInfo>();
  auto process = std::make_shared<_TeskEncodeImageProcessInfo>();
  process->image_processor_table = 0;
  process->param.enhancement.global_sigma = 1.5f;
  auto manipulator = std::make_shared<_TeskEncodeImageManipulatorInfo>();
  std::wcscpy(manipulator->plugin_module, L"/opt/plugins/山田.so");
  CDBEncoderSetting::Fields fields;
  // The same record is listed twice on purpose: a list may repeat one, and each entry counts as
  // its own share.
  fields.watermarks = {watermark, watermark};
  // The local pointer and the two entries in fields.watermarks make three. Fields lives to the end
  // of the test, so this number is the baseline.
  const long heldByTheTest = 3;
  fields.thumbnails = {thumbnail};
  fields.imageProcesses = {process};
  fields.imageManipulators = {manipulator, manipulator, manipulator};
  ComPtr<ITeskDBEncoderSetting> preset = MakePreset(fields);
  ASSERT_TRUE(preset);
  // Each of these interfaces also keeps the preset alive, which matters when it is released
  // further down.
  auto fifth = Query<ITeskDBEncoderSetting5>(preset);
  auto ninth = Query<ITeskDBEncoderSetting9>(preset);
  auto eleventh = Query<ITeskDBEncoderSetting11>(preset);

  // One row per list. The getters differ in their record types, so each is wrapped to give a plain
  // pointer, and one loop can check them all.
  struct List {
    const char* name;
    INT count;
    std::function<HRESULT(INT, void**)> get;
    void* shared;
  };
  // The wrappers refer to the interface pointers above without holding references of their own, so
  // they may only be called until those pointers are cleared.
  const List lists[] = {
      {"watermarks", fifth->GetWatermarkCount(),
       [&](INT i, void** p) { return fifth->GetWatermark(i, reinterpret_cast<_TeskEncodeWatermarkInfo**>(p)); },
       watermark.get()},
      {"thumbnails", fifth->GetThumbnailCount(),
       [&](INT i, void** p) { return fifth->GetThumbnail(i, reinterpret_cast<_TeskEncodeThumbnailInfo**>(p)); },
       thumbnail.get()},
      {"image processes", ninth->GetImageProcessCount(),
       [&](INT i, void** p) { return ninth->GetImageProcess(i, reinterpret_cast<_TeskEncodeImageProcessInfo**>(p)); },
       process.get()},
      {"image manipulators", eleventh->GetImageManipulatorCount(),
       [&](INT i, void** p) {
         return eleventh->GetImageManipulator(i, reinterpret_cast<_TeskEncodeImageManipulatorInfo**>(p));
       },
       manipulator.get()},
  };
  // In the order of the rows above: 2 watermarks, 1 thumbnail, 1 image process, 3 manipulators.
  const INT counts[] = {2, 1, 1, 3};
  for (std::size_t l = 0; l < std::size(lists); ++l) {
    const List& list = lists[l];
    EXPECT_EQ(list.count, counts[l]) << list.name;
    for (INT i = 0; i < list.count; ++i) {
      void* record = nullptr;
      ASSERT_EQ(list.get(i, &record), S_OK) << list.name;
      EXPECT_EQ(record, list.shared) << list.name << ": the caller's record, shared";
    }
    // The first index beyond either end, then the extremes of the type. For the watermarks that is
    // -1 and 2, as 0 and 1 are valid.
    for (const INT index : {-1, list.count, INT_MIN, INT_MAX}) {
      void* const untouched = reinterpret_cast<void*>(0x1234);
      void* record = untouched;
      EXPECT_EQ(list.get(index, &record), E_INVALIDARG) << list.name << " " << index;
      // A refused index leaves the output as it was, so the answer must be checked before the
      // pointer is used.
      EXPECT_EQ(record, untouched) << list.name << " " << index;
    }
  }
  // The preset keeps one share for each entry, so with two entries the count is 3 + 2 = 5. Had it
  // copied the record, the count would still be 3.
  EXPECT_EQ(watermark.use_count(), heldByTheTest + 2);
  // All four pointers have to be cleared before the count is taken again, as any one of them would
  // keep the preset and its shares alive.
  preset = nullptr;
  fifth = nullptr;
  ninth = nullptr;
  eleventh = nullptr;
  EXPECT_EQ(watermark.use_count(), heldByTheTest) << "the preset let its shares go";
  EXPECT_EQ(watermark->layer_index, 10000) << "and the record another holder shares is intact";

  // The list now has one good record and one null. A single null entry refuses the whole preset;
  // it is not skipped.
  fields.thumbnails.push_back(nullptr);
  ITeskDBEncoderSetting* refused = nullptr;
  EXPECT_EQ(CDBEncoderSetting::Create(fields, nullptr, &refused), E_INVALIDARG) << "a list with a null record";
  EXPECT_EQ(refused, nullptr);
}

// Texts and single records are checked here, in contrast to the shared lists above: the preset
// keeps its own copies, so the caller's locals don't have to outlive it.
TEST_F(EncoderSetting, KeepsItsTextsAndCopiesOfItsOtherRecords) {
  const _TeskEncodeVideoFormatInfo videoFormat{1920, 1080, 16, 9, 1, 0, 30000, 1001};
  const _TeskEncodeAudioFormatInfo audioFormat{2, 48000, 16};
  const _TeskEncodeAudioFadeInfo fade{250, 500};
  const _TeskEncodeAudioLevelControlInfo levelControl{1, -230, -20};
  const _TeskEncodeBurnInTimecodesInfo burnIn{3, 1, 27000000, 0};
  CDBEncoderSetting::Fields fields;
  fields.table = TeskEncoderTable_HevcAacMp4;
  fields.id = 12;
  fields.name = L"Müller HEVC";
  fields.comment = L"山田 — 院内用";
  // A negative priority is valid and must come back with its sign.
  fields.displayPriority = -3;
  fields.videoFormat = &videoFormat;
  fields.audioFormat = &audioFormat;
  fields.audioFade = &fade;
  fields.audioLevelControl = &levelControl;
  fields.fileNameTemplate = L"%date%_%name%";
  fields.burnInTimecodes = &burnIn;
  const ComPtr<ITeskDBEncoderSetting> preset = MakePreset(fields);
  ASSERT_TRUE(preset);

  INT table = 0, id = 0, priority = 0;
  LPCWSTR name = nullptr, comment = nullptr, fileNameTemplate = nullptr;
  ASSERT_EQ(preset->GetEncoderTable(&table, &id), S_OK);
  ASSERT_EQ(preset->GetName(&name), S_OK);
  ASSERT_EQ(preset->GetComment(&comment), S_OK);
  ASSERT_EQ(preset->GetDisplayPriority(&priority), S_OK);
  ASSERT_EQ(Query<ITeskDBEncoderSetting14>(preset)->GetFileNameTemplate(&fileNameTemplate), S_OK);
  EXPECT_EQ(table, TeskEncoderTable_HevcAacMp4);
  EXPECT_EQ(id, 12);
  EXPECT_EQ(priority, -3);
  EXPECT_STREQ(name, L"Müller HEVC");
  EXPECT_STREQ(comment, L"山田 — 院内用");
  EXPECT_STREQ(fileNameTemplate, L"%date%_%name%");

  _TeskEncodeVideoFormatInfo* keptVideo = nullptr;
  _TeskEncodeAudioFormatInfo* keptAudio = nullptr;
  _TeskEncodeAudioFadeInfo* keptFade = nullptr;
  _TeskEncodeAudioLevelControlInfo* keptControl = nullptr;
  ASSERT_EQ(preset->GetVideoFormat(&keptVideo), S_OK);
  ASSERT_EQ(preset->GetAudioFormat(&keptAudio), S_OK);
  ASSERT_EQ(Query<ITeskDBEncoderSetting6>(preset)->GetAudioFade(&keptFade), S_OK);
  ASSERT_EQ(Query<ITeskDBEncoderSetting13>(preset)->GetAudioLevelControl(&keptControl), S_OK);
  // A different address shows that the preset keeps a copy, not the caller's pointer.
  EXPECT_NE(keptVideo, &videoFormat);
  // The frame rate stays a fraction, 30000/1001 or about 29.97 frames per second, so nothing is
  // lost to rounding.
  EXPECT_EQ(keptVideo->frame_rate_numerator, 30000);
  EXPECT_EQ(keptVideo->frame_rate_denominator, 1001);
  EXPECT_EQ(keptAudio->audio_samples_per_sec, 48000);
  EXPECT_EQ(keptFade->audio_fade_out_msec, 500);
  // Stored in tenths, as the name's x10 says: -20 is -2.0 dBFS. The sign has to survive as well.
  EXPECT_EQ(keptControl->audio_normalize_peak_dbfs_x10, -20);

  const auto twelfth = Query<ITeskDBEncoderSetting12>(preset);
  // This getter fills a struct owned by the caller, so it starts zeroed and the non-zero values
  // checked below must come from the preset.
  _TeskEncodeBurnInTimecodesInfo copy{};
  EXPECT_EQ(twelfth->HasBurnInTimecodes(), 1);
  ASSERT_EQ(twelfth->GetBurnInTimecodes(&copy), S_OK);
  EXPECT_EQ(copy.timecode_pos, 3);
  EXPECT_EQ(copy.timecode_regen_offset_27MHz, 27000000);
  EXPECT_EQ(copy.timecode_drop_frame, 0);
}

// A preset made from default fields. Absence is answered in more than one way, and the checks
// below pin which getter does what.
TEST_F(EncoderSetting, RecordsItLacksAreAnsweredAsAbsent) {
  const ComPtr<ITeskDBEncoderSetting> preset = MakePreset({});
  ASSERT_TRUE(preset);
  // A non-null marker, never followed, so that a cleared output can be told from one that was not
  // touched.
  auto* const stale = reinterpret_cast<_TeskEncodeVideoFormatInfo*>(0x1234);
  _TeskEncodeVideoFormatInfo* videoFormat = stale;
  EXPECT_EQ(preset->GetVideoFormat(&videoFormat), E_FAIL);
  // The failing call sets the output to null, so no old pointer is left behind for the caller.
  EXPECT_EQ(videoFormat, nullptr);
  _TeskEncodeAudioFormatInfo* audioFormat = nullptr;
  EXPECT_EQ(preset->GetAudioFormat(&audioFormat), E_FAIL);
  _TeskEncodeAudioFadeInfo* fade = nullptr;
  EXPECT_EQ(Query<ITeskDBEncoderSetting6>(preset)->GetAudioFade(&fade), E_FAIL);
  _TeskEncodeAudioLevelControlInfo* control = nullptr;
  EXPECT_EQ(Query<ITeskDBEncoderSetting13>(preset)->GetAudioLevelControl(&control), E_FAIL);
  LPCWSTR fileNameTemplate = nullptr;
  // A missing template is not a failure: the getter succeeds with an empty string, so callers can
  // use the text without a null check.
  EXPECT_EQ(Query<ITeskDBEncoderSetting14>(preset)->GetFileNameTemplate(&fileNameTemplate), S_OK);
  EXPECT_STREQ(fileNameTemplate, L"");

  const auto twelfth = Query<ITeskDBEncoderSetting12>(preset);
  // Four recognisable values, to show below that a failing call writes nothing into the buffer.
  _TeskEncodeBurnInTimecodesInfo buffer{99, 98, 97, 96};
  EXPECT_EQ(twelfth->HasBurnInTimecodes(), 0);
  EXPECT_EQ(twelfth->GetBurnInTimecodes(&buffer), E_FAIL);
  EXPECT_EQ(buffer.timecode_pos, 99) << "the caller's buffer is left as it was";
  // A null buffer gets its own answer, even though this preset has no record to copy either: the
  // argument is judged before the absence.
  EXPECT_EQ(twelfth->GetBurnInTimecodes(nullptr), E_INVALIDARG);

  INT code = 0;
  // The record output is required, even when the caller only wants the code.
  EXPECT_EQ(preset->GetVideoEncodeParam(&code, nullptr), E_INVALIDARG);
  EXPECT_EQ(preset->GetContainerParam(&code, nullptr, nullptr), E_INVALIDARG);
}

}  // namespace
