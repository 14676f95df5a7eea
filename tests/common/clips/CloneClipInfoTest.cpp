// Cloning a clip: a record of this system with everything filled in, and a
// clip class of an importer that offers only the read interface.

#include "ClipTestObjects.h"
#include "common/clips/CloneClipInfo.h"

namespace {

// The importer and preset identifiers differ in their first group, so a clone that stored one in
// place of the other fails the comparisons below.
constexpr GUID kImporter = platform::MakeGuid("AAAAAAAA-1111-2222-3333-444444444444");
constexpr GUID kPreset = platform::MakeGuid("BBBBBBBB-1111-2222-3333-444444444444");
constexpr SYSTEMTIME kRecorded{2024, 5, 2, 14, 9, 30, 15, 250};
// Only the address of this variable is used. The clone has to hand back the same pointer, so its
// value never matters.
int ownerToken;

// A clip with every part the record can hold.
ComPtr<IYolClipInfo> FullClip(IJovLogWriter* writer) {
  // All the interfaces queried here lead to parts of this one clip, so what goes in through one of
  // them can be read through another. The EXPECT checks do not stop the function, so a setter that
  // fails still leaves a clip to return.
  auto clip = NewClip();
  const auto closed = QueryAs<IYolClosedClipInfoSetter>(clip.Get());
  const auto open = QueryAs<IYolClipInfoSetter>(clip.Get());
  EXPECT_EQ(closed->SetImporter(L"Movie files", &kImporter), S_OK);
  closed->SetOwner(&ownerToken);
  EXPECT_EQ(closed->SetProjectPath(L"/clips/surgery/project.hdx"), S_OK);
  EXPECT_EQ(closed->SetTitle(L"Knee"), S_OK);
  closed->SetDuration(95);
  EXPECT_EQ(closed->SetRecordDate(&kRecorded), S_OK);
  // Channel 0 gets two movies of 60 and 35, which the clone must report as a channel duration of
  // 95. Channel 1 gets none although channel 2 does, so the record has three channels with an
  // empty one in the middle.
  EXPECT_EQ(closed->AddChannelMovie(0, L"/clips/a0.mp4", 60), S_OK);
  EXPECT_EQ(closed->AddChannelMovie(0, L"/clips/a1.mp4", 35), S_OK);
  EXPECT_EQ(closed->AddChannelMovie(2, L"/clips/c0.mp4", 95), S_OK);
  EXPECT_EQ(closed->AddChapter(10, L"/clips/ch1.jpg"), S_OK);
  // A chapter may have no still. The clone has to give null for it again, not an empty text.
  EXPECT_EQ(closed->AddChapter(20, nullptr), S_OK);
  EXPECT_EQ(closed->AddCopyPath(L"/copies/one"), S_OK);
  // This tag is set only so that its absence from the clone can be checked.
  EXPECT_EQ(closed->AddTagText(4, L"tag"), S_OK);
  closed->SetClipCaps(0x10);
  // The size is above 4294967295, so passing it through a 32-bit value anywhere on the way would
  // change it.
  closed->SetFileSize(123456789012);
  // The writer is attached before any patient value is set, so lines written while the patient
  // objects are handed over count as well as those from the cloning.
  closed->SetLogWriter(writer);
  EXPECT_EQ(open->AddPreset(L"Library", &kPreset), S_OK);
  open->SetCheckSum(-77);
  open->SetClipType(kClipTypeVideo | kClipType3D);

  const auto medical = NewMedicalInfo();
  EXPECT_EQ(medical->SetPatientName(L"Jane Roe"), S_OK);
  EXPECT_EQ(medical->SetRemark5(L"remark"), S_OK);
  EXPECT_EQ(medical->SetDateOfBirth(&kRecorded), S_OK);
  closed->SetMedicalInfo(medical.Get());
  const auto dicom = NewDicomInfo();
  EXPECT_EQ(dicom->SetPatientID(L"P-1"), S_OK);
  // The step is made by the DICOM object, filled and then added in a call of its own. The clone
  // must report exactly one step afterwards.
  ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
  EXPECT_EQ(dicom->CreateScheduledProcedureStepSequence(step.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(step->SetModality(L"ES"), S_OK);
  EXPECT_EQ(dicom->AddScheduledProcedureStepSequence(step.Get()), S_OK);
  closed->SetDicomInfo(dicom.Get());

  const auto additional = QueryAs<IYolClipAdditionalInfo>(clip.Get());
  additional->SetClipValid(kClipValid);
  EXPECT_EQ(additional->SetComment(L"comment"), S_OK);
  additional->SetLabel(kClipLabel2);
  additional->SetPosterFrame(12);
  EXPECT_EQ(QueryAs<IYolClipUserMovieChapterInfo2>(additional.Get())->Add(L"/u.jpg", 1, 300, 8100000, L"user note"),
            S_OK);
  const auto scenes = QueryAs<IYolClipSceneMovieChapterInfo>(additional.Get());
  // The scene time is passed by address, while reading it back gives it as the return value.
  const LONG sceneTime = 700;
  EXPECT_EQ(scenes->Add(L"/s.jpg", &sceneTime), S_OK);
  const auto presets = QueryAs<IYolClipUserMovieInOutPresetInfo>(additional.Get());
  // One entry goes to list 0 and one to list 5, the first and last of the six, so a copy loop that
  // starts late or ends early loses one. The second entry has -1 for both 27 MHz times and no
  // texts, which covers missing values.
  EXPECT_EQ(presets->AddPresetInOut(0, 1, 100, 200, 2700, 5400, L"/in.jpg", L"/out.jpg", L"overlay"), S_OK);
  EXPECT_EQ(presets->AddPresetInOut(5, 2, 300, 400, -1, -1, nullptr, nullptr, nullptr), S_OK);
  // Nothing was added to list 3 here, and clearing it must still succeed.
  EXPECT_EQ(presets->ClearPreset(3), S_OK);
  return clip;
}

TEST(CloneClipInfo, CopiesEveryValueAndItsOwnPatientObjects) {
  const auto writer = CountingLogWriter::Create();
  const auto source = FullClip(writer.Get());
  ComPtr<IYolClipInfo> clone;
  ASSERT_EQ(CloneClipInfo(source.Get(), clone.ReleaseAndGetAddressOf()), S_OK);
  // These checks come first and are fatal. Without a clone the calls below would go through a null
  // pointer, and if the source itself came back, every comparison of values would pass without
  // anything having been copied.
  ASSERT_TRUE(clone);
  ASSERT_NE(clone, source);

  EXPECT_STREQ(clone->GetImporterName(), L"Movie files");
  EXPECT_EQ(*clone->GetImporterGuid(), kImporter);
  // The owner is carried over as a bare pointer; nothing behind it is duplicated.
  EXPECT_EQ(clone->GetOwner(), &ownerToken);
  EXPECT_STREQ(clone->GetProjectPath(), L"/clips/surgery/project.hdx");
  EXPECT_STREQ(clone->GetTitle(), L"Knee");
  EXPECT_EQ(clone->GetDuration(), 95);
  SYSTEMTIME recorded{};
  EXPECT_EQ(clone->GetRecordDate(&recorded), S_OK);
  EXPECT_EQ(recorded, kRecorded);
  EXPECT_EQ(clone->GetClipCaps(), 0x10u);
  EXPECT_EQ(clone->GetFileSize(), 123456789012);
  EXPECT_EQ(clone->GetCheckSum(), -77);
  EXPECT_EQ(clone->GetClipType(), kClipTypeVideo | kClipType3D);
  ASSERT_EQ(clone->GetPresetCount(), 1u);
  EXPECT_STREQ(clone->GetPresetName(0), L"Library");
  EXPECT_EQ(*clone->GetPresetGuid(0), kPreset);
  EXPECT_STREQ(QueryAs<IYolClipCopyInfo>(clone.Get())->GetCopyPath(0), L"/copies/one");
  EXPECT_EQ(QueryAs<IYolClipTagTextInfo>(clone.Get())->GetTagCount(), 0u) << "tag texts are not cloned";

  const auto channels = QueryAs<IYolClipMultiChannelMovieInfo>(clone.Get());
  // The empty channel 1 has to survive. If empty channels were skipped, the count would be 2 and
  // c0.mp4 would move from channel 2 to channel 1.
  ASSERT_EQ(channels->GetChannelCount(), 3u);
  LONG duration = 0;
  LPCWSTR path = nullptr;
  EXPECT_EQ(channels->GetChannelDuration(0, &duration), S_OK);
  EXPECT_EQ(duration, 95);
  EXPECT_EQ(channels->GetMoviePath(0, 1, &path), S_OK);
  EXPECT_STREQ(path, L"/clips/a1.mp4");
  EXPECT_EQ(channels->GetMovieDuration(0, 1, &duration), S_OK);
  EXPECT_EQ(duration, 35);
  EXPECT_EQ(channels->GetMoviePath(2, 0, &path), S_OK);
  EXPECT_STREQ(path, L"/clips/c0.mp4");

  ASSERT_EQ(clone->GetChapterCount(), 2u);
  EXPECT_EQ(clone->GetChapter(0, &path), 10);
  EXPECT_STREQ(path, L"/clips/ch1.jpg");
  // path still points to the text of the first chapter at this point, so the null check after this
  // call also proves that GetChapter writes its output when there is no still.
  EXPECT_EQ(clone->GetChapter(1, &path), 20);
  EXPECT_EQ(path, nullptr);

  const auto medical = QueryAs<IYolClipMedicalInfo>(clone.Get());
  const auto sourceMedical = QueryAs<IYolClipMedicalInfo>(source.Get());
  ASSERT_TRUE(medical);
  // Two interface pointers to one COM object may differ, but its IUnknown pointer is the same for
  // every query. Only comparing IUnknown shows that the clone has a medical object of its own, so
  // that a later change to one clip's patient data leaves the other alone.
  EXPECT_NE(QueryAs<IUnknown>(medical.Get()), QueryAs<IUnknown>(sourceMedical.Get()));
  EXPECT_STREQ(medical->GetPatientName(), L"Jane Roe");
  EXPECT_STREQ(medical->GetRemark5(), L"remark");
  const auto dicom = QueryAs<IYolClipDicomInfo>(clone.Get());
  const auto sourceDicom = QueryAs<IYolClipDicomInfo>(source.Get());
  ASSERT_TRUE(dicom);
  EXPECT_NE(QueryAs<IUnknown>(dicom.Get()), QueryAs<IUnknown>(sourceDicom.Get()));
  EXPECT_STREQ(dicom->GetPatientID(), L"P-1");
  ASSERT_EQ(dicom->GetScheduledProcedureStepSequenceCount(), 1);
  ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
  ASSERT_EQ(dicom->GetScheduledProcedureStepSequence(0, step.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_STREQ(step->GetModality(), L"ES");
  // Unlike the patient objects, the writer is compared for equality: source and clone log to the
  // same object.
  EXPECT_EQ(QueryAs<IJovLogWriter>(clone.Get()), writer) << "the log writer is shared";

  const auto additional = QueryAs<IYolClipAdditionalInfo>(clone.Get());
  EXPECT_NE(QueryAs<IUnknown>(additional.Get()),
            QueryAs<IUnknown>(QueryAs<IYolClipAdditionalInfo>(source.Get()).Get()));
  EXPECT_EQ(additional->GetClipValid(), kClipValid);
  EXPECT_STREQ(additional->GetComment(), L"comment");
  EXPECT_EQ(additional->GetLabel(), kClipLabel2);
  EXPECT_EQ(additional->GetPosterFrame(), 12);
  LONG channel = 0, time = 0;
  LONGLONG time27 = 0;
  LPCWSTR comment = nullptr;
  ASSERT_EQ(QueryAs<IYolClipUserMovieChapterInfo2>(additional.Get())->Get(0, &path, &channel, &time, &time27, &comment),
            S_OK);
  EXPECT_STREQ(path, L"/u.jpg");
  EXPECT_EQ(time27, 8100000);
  EXPECT_STREQ(comment, L"user note");
  // The source was filled through its additional information, but the scene chapters are read here
  // from the clip itself. Both ways must reach the same list.
  const auto scenes = QueryAs<IYolClipSceneMovieChapterInfo>(clone.Get());
  ASSERT_EQ(scenes->GetCount(), 1u);
  EXPECT_EQ(scenes->Get(0, &path), 700);
  EXPECT_STREQ(path, L"/s.jpg");
  // The lists are compared as texts that include the list number, so a missing entry, a changed
  // order or an entry in the wrong list all show up.
  EXPECT_EQ(InOutEntries(additional.Get()), InOutEntries(QueryAs<IYolClipAdditionalInfo>(source.Get()).Get()));

  // Any line at all fails this, whatever it says, and the count covers filling the source, cloning
  // it and reading both.
  EXPECT_EQ(CountingLogWriter::Lines(writer.Get()), 0) << "no patient value may reach the log";
}

// A clip class of an importer plug-in that offers only the read interface.
class ReadOnlyClip final : public platform::ComObject<IYolClipInfo> {
 public:
  // The clone can be built only from what these getters answer, so they return fixed values that
  // the test below looks for.
  LPCWSTR GetImporterName() noexcept override { return L"Foreign"; }
  const GUID* GetImporterGuid() noexcept override { return &kImporter; }
  void* GetOwner() noexcept override { return nullptr; }
  ULONG GetPresetCount() noexcept override { return 0; }
  LPCWSTR GetPresetName(ULONG) noexcept override { return nullptr; }
  const GUID* GetPresetGuid(ULONG) noexcept override { return &GUID_NULL; }
  LONG GetCheckSum() noexcept override { return 5; }
  LPCWSTR GetProjectPath() noexcept override { return L"/foreign/p"; }
  LPCWSTR GetTitle() noexcept override { return L"Foreign clip"; }
  // The failure stands for a clip without a date. Cloning must still succeed, and the clone must
  // then fail the same question.
  HRESULT GetRecordDate(SYSTEMTIME*) noexcept override { return E_FAIL; }
  // There is one duration for the clip and none for its three files, so the cloning has to decide
  // how to spread the 42 over them.
  LONG GetDuration() noexcept override { return 42; }
  LONG GetMovieFileCount() noexcept override { return 3; }
  LPCWSTR GetMovieFilePath(ULONG index) noexcept override {
    static const wchar_t* const paths[] = {L"/foreign/0.mov", L"/foreign/1.mov", L"/foreign/2.mov"};
    // An index past the last file gives null instead of reading beyond the array.
    return index < 3 ? paths[index] : nullptr;
  }
  ULONG GetChapterCount() noexcept override { return 0; }
  LONG GetChapter(ULONG, LPCWSTR*) noexcept override { return -1; }
  HRESULT Reserved() noexcept override { return E_NOTIMPL; }
  DWORD GetClipCaps() noexcept override { return 0x8; }
  LONGLONG GetFileSize() noexcept override { return 99; }
  DWORD GetClipType() noexcept override { return kClipTypeStillImage; }
};

TEST(CloneClipInfo, AClipWithoutChannelOrSceneInterfacesIsClonedWhole) {
  const ComPtr<IYolClipInfo> source(new ReadOnlyClip());
  ComPtr<IYolClipInfo> clone;
  ASSERT_EQ(CloneClipInfo(source.Get(), clone.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_TRUE(clone);
  EXPECT_STREQ(clone->GetTitle(), L"Foreign clip");
  EXPECT_EQ(clone->GetCheckSum(), 5);
  EXPECT_EQ(clone->GetClipType(), kClipTypeStillImage);
  EXPECT_EQ(clone->GetClipCaps(), 0x8u);
  SYSTEMTIME date{};
  EXPECT_EQ(clone->GetRecordDate(&date), E_FAIL);

  const auto channels = QueryAs<IYolClipMultiChannelMovieInfo>(clone.Get());
  // Without channel information all the movies land in a single channel, number 0.
  ASSERT_EQ(channels->GetChannelCount(), 1u);
  // The first movie takes the whole duration and the others get 0, so the sum stays 42.
  const LONG expected[] = {42, 0, 0};
  for (ULONG index = 0; index < 3; ++index) {
    // The start value is neither 42 nor 0, so a call that leaves the output unwritten is noticed.
    LONG duration = -1;
    EXPECT_EQ(channels->GetMovieDuration(0, index, &duration), S_OK);
    EXPECT_EQ(duration, expected[index]) << index;
    EXPECT_STREQ(clone->GetMovieFilePath(index), source->GetMovieFilePath(index));
  }
  // The foreign clip has no additional information to copy, yet the clone has one, with the -1 of
  // a poster frame that was never set.
  EXPECT_EQ(QueryAs<IYolClipAdditionalInfo>(clone.Get())->GetPosterFrame(), -1) << "a new additional information";
  EXPECT_FALSE(QueryAs<IYolClipMedicalInfo>(clone.Get()));
}

TEST(CloneClipInfo, NothingToCloneFromOrInto) {
  ComPtr<IYolClipInfo> clone;
  EXPECT_EQ(CloneClipInfo(nullptr, clone.ReleaseAndGetAddressOf()), E_POINTER);
  // The temporary clip lives until the end of the whole expression, so its pointer stays valid
  // during the call.
  EXPECT_EQ(CloneClipInfo(NewClip().Get(), nullptr), E_POINTER);
}

}  // namespace
