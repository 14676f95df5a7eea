/*
 * Builds clip records by setting one clip object through its several setter interfaces, and turns
 * a clip back into text through its getter interfaces, so a test can compare a clip before and
 * after storage as two strings. Texts made with the seed differ between clips of different seeds,
 * so mixed-up rows show. A setter that fails is reported to the running test and building goes on,
 * while a failed object creation ends it with a null clip. A value newly set in the full clip is
 * compared only once the describing function writes it too.
 */
#include "ClipCacheClips.h"

#include <gtest/gtest.h>

#include "common/clips/CClipDicomInfo.h"
#include "common/clips/CClipInfoEntry.h"
#include "common/clips/CClipMedicalInfo.h"
#include "platform/text/Format.h"

using platform::ComPtr;

namespace {

// The seed is appended in decimal: N(L"/copy/one", 7) gives "/copy/one7".
std::wstring N(const wchar_t* name, int seed) { return name + std::to_wstring(seed); }

// Day of week and milliseconds are left out, so two dates that differ only there read the same.
std::wstring Date(const SYSTEMTIME& d) {
  return platform::FormatWide(L"%04d/%02d/%02d %02d:%02d:%02d", d.wYear, d.wMonth, d.wDay, d.wHour, d.wMinute,
                              d.wSecond);
}

}  // namespace

// The one movie's path is the project path with ".mp4" appended, so clips with distinct paths also
// have distinct movies. Callers get null if the clip can't be created.
ComPtr<IYolClipInfo> MakePlainClip(LONG checkSum, const std::wstring& path, LONG valid) {
  ComPtr<IYolClipInfo> clip;
  if (FAILED(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()))) return {};
  As<IYolClipInfoSetter>(clip.Get())->SetCheckSum(checkSum);
  EXPECT_EQ(As<IYolClosedClipInfoSetter>(clip.Get())->SetProjectPath(path.c_str()), S_OK);
  EXPECT_EQ(As<IYolClosedClipInfoSetter>(clip.Get())->AddChannelMovie(0, (path + L".mp4").c_str(), 10), S_OK);
  As<IYolClipAdditionalInfo>(clip.Get())->SetClipValid(valid);
  return clip;
}

// Besides the clip itself, the medical and DICOM objects can fail to be created; the half-built
// clip is then released and null returned. How many rows of each kind are added here is mirrored
// by the factors in FullClipCounts, so change both together.
ComPtr<IYolClipInfo> MakeFullClip(LONG checkSum, const std::wstring& path, int seed) {
  ComPtr<IYolClipInfo> clip;
  if (FAILED(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()))) return {};
  // These three are faces of the same object, so what is set through them is read back through
  // clip.
  const auto setter = As<IYolClipInfoSetter>(clip.Get());
  const auto closed = As<IYolClosedClipInfoSetter>(clip.Get());
  const auto additional = As<IYolClipAdditionalInfo>(clip.Get());
  setter->SetCheckSum(checkSum);
  setter->SetClipType(kClipTypeVideo | kClipType3D);
  EXPECT_EQ(closed->SetProjectPath(path.c_str()), S_OK);
  // The two escaped characters take two and three bytes in UTF-8, so a lossy text conversion
  // changes the title.
  EXPECT_EQ(closed->SetTitle(N(L"Title \u00e9\u6f22 ", seed).c_str()), S_OK);
  closed->SetDuration(100 + seed);
  // SYSTEMTIME's third member is the day of the week, left 0 here; the 29 after it is the day,
  // which makes this a leap day, 2024/02/29.
  const SYSTEMTIME recorded{2024, 2, 0, 29, 23, 59, 58, 0};
  EXPECT_EQ(closed->SetRecordDate(&recorded), S_OK);
  // Two files in channel 0 and one in channel 1 show both the order within a channel and the split
  // between channels.
  EXPECT_EQ(closed->AddChannelMovie(0, N(L"/m/ch0-a", seed).c_str(), 60), S_OK);
  EXPECT_EQ(closed->AddChannelMovie(0, N(L"/m/ch0-b", seed).c_str(), 40), S_OK);
  EXPECT_EQ(closed->AddChannelMovie(1, N(L"/m/ch1-a", seed).c_str(), 100), S_OK);
  EXPECT_EQ(closed->AddChapter(5, N(L"/s/record", seed).c_str()), S_OK);
  EXPECT_EQ(closed->AddCopyPath(N(L"/copy/one", seed).c_str()), S_OK);
  EXPECT_EQ(closed->AddCopyPath(N(L"/copy/two", seed).c_str()), S_OK);
  closed->SetClipCaps(0x14);
  // The size needs more than 32 bits: cut to 32, 0x123456789 would come back as 0x23456789.
  closed->SetFileSize(0x123456789LL + seed);
  EXPECT_EQ(closed->AddTagText(3, N(L"tag ", seed).c_str()), S_OK);
  additional->SetClipValid(kClipHiddenAfterLoad);
  additional->SetLabel(kClipLabel1 | kClipLabel5);
  additional->SetSpecialLabel(kClipSpecialLabelFavourite);
  const SYSTEMTIME registered{2025, 12, 0, 31, 1, 2, 3, 0};
  EXPECT_EQ(additional->SetRegisterDate(&registered), S_OK);
  additional->SetPosterFrame(77);
  EXPECT_EQ(additional->SetSingleThumbnail(N(L"/t/single", seed).c_str()), S_OK);
  EXPECT_EQ(additional->SetMultipleThumbnail(N(L"/t/multi", seed).c_str()), S_OK);
  EXPECT_EQ(additional->SetComment(N(L"comment ", seed).c_str()), S_OK);
  ComPtr<IYolClipUserMovieChapterInfo2> chapters;
  As<IYolClipUserMovieChapterInfo>(clip.Get()).As(chapters);
  EXPECT_EQ(chapters->Add(N(L"/s/user", seed).c_str(), 1, 30, 810000000LL, L"user comment"), S_OK);
  // The two scene chapters cover both optional arguments: the first has a still and no time, the
  // second a time and no still.
  EXPECT_EQ(As<IYolClipSceneMovieChapterInfo>(clip.Get())->Add(N(L"/s/scene", seed).c_str(), nullptr), S_OK);
  const LONG sceneTime = 45;
  EXPECT_EQ(As<IYolClipSceneMovieChapterInfo>(clip.Get())->Add(nullptr, &sceneTime), S_OK);
  ComPtr<IYolClipUserMovieInOutPresetInfo> inOut;
  As<IYolClipUserMovieInOutInfo>(clip.Get()).As(inOut);
  // Each preset is cleared first, so that its placeholder doesn't stay beside the added range.
  // Preset 2 gets track 3, in 20, out 25, a 27-based in of 54000000 and an out of -1.
  for (const LONG preset : {0, 2, 5}) {
    EXPECT_EQ(inOut->ClearPreset(preset), S_OK);
    EXPECT_EQ(inOut->AddPresetInOut(preset, preset + 1, 10 * preset, 10 * preset + 5, 27000000LL * preset, -1,
                                    N(L"/s/in", seed).c_str(), L"", L"overlay"),
              S_OK);
  }
  // Filled completely before SetMedicalInfo is called, so the clip gets all of it whether it keeps
  // the object or copies it.
  ComPtr<IYolClipMedicalInfo> medical;
  if (FAILED(CreateClipMedicalInfo(medical.ReleaseAndGetAddressOf()))) return {};
  medical->SetRecID(900 + seed);
  EXPECT_EQ(medical->SetPatientName(N(L"Patient \u5c71\u7530 ", seed).c_str()), S_OK);
  EXPECT_EQ(medical->SetPatientID(N(L"ID", seed).c_str()), S_OK);
  medical->SetSex(2);
  const SYSTEMTIME born{1961, 7, 0, 14, 0, 0, 0, 0};
  EXPECT_EQ(medical->SetDateOfBirth(&born), S_OK);
  EXPECT_EQ(medical->SetOperativeProcedure(L"procedure"), S_OK);
  EXPECT_EQ(medical->SetOperatingSurgeon5(L"surgeon 5"), S_OK);
  EXPECT_EQ(medical->SetAnesthesiologist3(L"anesthesiologist 3"), S_OK);
  EXPECT_EQ(medical->SetRemark5(L"remark 5"), S_OK);
  closed->SetMedicalInfo(medical.Get());
  ComPtr<IYolClipDicomInfo> dicom;
  if (FAILED(CreateClipDicomInfo(dicom.ReleaseAndGetAddressOf()))) return {};
  EXPECT_EQ(dicom->SetStudyInstanceUID(N(L"1.2.840.", seed).c_str()), S_OK);
  EXPECT_EQ(dicom->SetPatientName(L"Dicom^Name"), S_OK);
  EXPECT_EQ(dicom->SetSpecialNeeds(L"needs"), S_OK);
  // Both steps have the same ID, so only the modality tells which came first when they are read
  // back.
  for (const wchar_t* modality : {L"ES", L"XC"}) {
    ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
    EXPECT_EQ(dicom->CreateScheduledProcedureStepSequence(step.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(step->SetModality(modality), S_OK);
    EXPECT_EQ(step->SetScheduledProcedureStepID(N(L"step", seed).c_str()), S_OK);
    EXPECT_EQ(dicom->AddScheduledProcedureStepSequence(step.Get()), S_OK);
  }
  closed->SetDicomInfo(dicom.Get());
  return clip;
}

// The clip must not be null. Lists write one line per entry and nothing when empty, so a lost,
// doubled or reordered entry changes the text. A missing date reads "none"; a null still or user
// comment reads the same as an empty one.
std::wstring DescribeStoredFields(IYolClipInfo* clip) {
  std::wstring out;
  const auto line = [&](const std::wstring& text) { out += text + L"\n"; };
  line(platform::FormatWide(L"identity %d %s", clip->GetCheckSum(), clip->GetProjectPath()));
  line(platform::FormatWide(L"title %s duration %d caps %x type %x size %I64d", clip->GetTitle(), clip->GetDuration(),
                            clip->GetClipCaps(), clip->GetClipType(), clip->GetFileSize()));
  SYSTEMTIME date{};
  line(L"recorded " + (SUCCEEDED(clip->GetRecordDate(&date)) ? Date(date) : L"none"));
  const auto channels = As<IYolClipMultiChannelMovieInfo>(clip);
  // The channel and the index within it lead the line: with seed 7, the second file of channel 0
  // starts "movie 0/1 /m/ch0-b7".
  for (ULONG channel = 0; channel < channels->GetChannelCount(); ++channel) {
    LONG count = 0;
    EXPECT_EQ(channels->GetMovieCount(channel, &count), S_OK);
    for (LONG i = 0; i < count; ++i) {
      LPCWSTR path = nullptr;
      LONG duration = 0;
      EXPECT_EQ(channels->GetMoviePath(channel, static_cast<ULONG>(i), &path), S_OK);
      EXPECT_EQ(channels->GetMovieDuration(channel, static_cast<ULONG>(i), &duration), S_OK);
      line(platform::FormatWide(L"movie %d/%d %s %d", channel, i, path, duration));
    }
  }
  for (ULONG i = 0; i < clip->GetChapterCount(); ++i) {
    LPCWSTR still = nullptr;
    const LONG time = clip->GetChapter(i, &still);
    line(platform::FormatWide(L"chapter %d %s", time, still ? still : L""));
  }
  const auto copies = As<IYolClipCopyInfo>(clip);
  for (ULONG i = 0; i < copies->GetCopyPathCount(); ++i) line(L"copy " + std::wstring(copies->GetCopyPath(i)));
  const auto tags = As<IYolClipTagTextInfo>(clip);
  for (ULONG i = 0; i < tags->GetTagCount(); ++i)
    line(platform::FormatWide(L"tag %d %s", tags->GetTagType(i), tags->GetTagText(i)));
  const auto additional = As<IYolClipAdditionalInfo>(clip);
  line(platform::FormatWide(L"valid %d hide %d label %x special %x poster %d", additional->GetClipValid(),
                            additional->GetHideFlag(), additional->GetLabel(), additional->GetSpecialLabel(),
                            additional->GetPosterFrame()));
  line(platform::FormatWide(L"thumbnails %s %s comment %s", additional->GetSingleThumbnail(),
                            additional->GetMultipleThumbnail(), additional->GetComment()));
  date = {};
  line(L"registered " + (SUCCEEDED(additional->GetRegisterDate(&date)) ? Date(date) : L"none"));
  // The count comes from the base interface and the rows from its extension, both queried from the
  // same clip.
  ComPtr<IYolClipUserMovieChapterInfo2> chapters;
  As<IYolClipUserMovieChapterInfo>(clip).As(chapters);
  for (ULONG i = 0; i < As<IYolClipUserMovieChapterInfo>(clip)->GetCount(); ++i) {
    LPCWSTR still = nullptr, comment = nullptr;
    LONG channel = 0, time = 0;
    LONGLONG time27 = 0;
    EXPECT_EQ(chapters->Get(i, &still, &channel, &time, &time27, &comment), S_OK);
    line(platform::FormatWide(L"user chapter %s %d %d %I64d %s", still ? still : L"", channel, time, time27,
                              comment ? comment : L""));
  }
  const auto scenes = As<IYolClipSceneMovieChapterInfo>(clip);
  for (ULONG i = 0; i < scenes->GetCount(); ++i) {
    LPCWSTR still = nullptr;
    const LONG time = scenes->Get(i, &still);
    line(platform::FormatWide(L"scene %d %s", time, still ? still : L""));
  }
  ComPtr<IYolClipUserMovieInOutPresetInfo> inOut;
  As<IYolClipUserMovieInOutInfo>(clip).As(inOut);
  // Goes through all presets, not just the filled ones, so the placeholders are compared as well.
  for (LONG preset = 0; preset < kClipInOutPresetCount; ++preset)
    for (LONG i = 0; i < inOut->GetPresetInOutCount(preset); ++i) {
      LONG track = 0, in = 0, outPoint = 0;
      LONGLONG in27 = 0, out27 = 0;
      // Declared inside the loop so that no text or length carries over from the range before. The
      // lengths are passed by address and count characters, not bytes.
      wchar_t inStill[256] = L"", outStill[256] = L"", overlay[256] = L"";
      ULONG a = 256, b = 256, c = 256;
      EXPECT_EQ(inOut->GetPresetInOut(preset, static_cast<ULONG>(i), &track, &in, &outPoint, &in27, &out27, inStill, &a,
                                      outStill, &b, overlay, &c),
                S_OK);
      // The quotes keep an empty text visible. Preset 2 with seed 7 reads "inout 2: 3 20 25
      // 54000000 -1 '/s/in7' '' 'overlay'".
      line(platform::FormatWide(L"inout %d: %d %d %d %I64d %I64d '%s' '%s' '%s'", preset, track, in, outPoint, in27,
                                out27, inStill, outStill, overlay));
    }
  if (const auto medical = As<IYolClipMedicalInfo>(clip)) {
    date = {};
    // The date is read before Date formats it, and the temporary string behind c_str() lives until
    // FormatWide has returned.
    line(platform::FormatWide(L"medical %d %s %s sex %d born %s", medical->GetRecID(), medical->GetPatientID(),
                              medical->GetPatientName(), medical->GetSex(),
                              SUCCEEDED(medical->GetDateOfBirth(&date)) ? Date(date).c_str() : L"none"));
    // The department is not set by MakeFullClip, so this line also compares a field left at its
    // default.
    line(platform::FormatWide(L"medical %s|%s|%s|%s|%s", medical->GetOperativeProcedure(),
                              medical->GetOperatingSurgeon5(), medical->GetAnesthesiologist3(), medical->GetRemark5(),
                              medical->GetDepartment()));
  }
  if (const auto dicom = As<IYolClipDicomInfo>(clip)) {
    line(platform::FormatWide(L"dicom %s %s %s", dicom->GetStudyInstanceUID(), dicom->GetPatientName(),
                              dicom->GetSpecialNeeds()));
    for (LONG i = 0; i < dicom->GetScheduledProcedureStepSequenceCount(); ++i) {
      ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
      EXPECT_EQ(dicom->GetScheduledProcedureStepSequence(i, step.ReleaseAndGetAddressOf()), S_OK);
      line(platform::FormatWide(L"step %d %s %s", i, step->GetModality(), step->GetScheduledProcedureStepID()));
    }
  }
  return out;
}
