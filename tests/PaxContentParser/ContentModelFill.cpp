/*
 * Fills a document with known values, so that tests which save, load and dump it have real data to
 * compare. FillEverything is the entry: it sets the content, builds two channels through
 * FillChannel, which hands its items to FillMovieItem and FillMarkItem, and ends with
 * FillAdditional. A child object is created by its parent, filled, and then handed back with an
 * Add or Set call, so a new field belongs between those two steps. The values are fixed, so two
 * documents filled with the same mode can be compared by their dumps. A failed ASSERT leaves just
 * the function it stands in; its caller goes on.
 */
#include "ContentModelDump.h"

#include <gtest/gtest.h>

using platform::ComPtr;

namespace {

// The third field of SYSTEMTIME is the day of the week, which stays 0 here whatever the date:
// Time(2024, 3, 4, 10, 20, 30, 400) gives {2024, 3, 0, 4, 10, 20, 30, 400}, although that day was
// a Monday. The time texts in ContentFileTest load with dow0 too, so a real weekday here could
// differ after a round trip.
SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms) {
  return SYSTEMTIME{year, month, 0, day, hour, minute, second, ms};
}

// Kanji, kana and the characters XML escapes.
constexpr const wchar_t* kAwkward = L"\u5c71\u7530 \u30e4\u30de\u30c0 <a&b> \"q\" 'x'";

// n moves nothing but the milliseconds: 0 gives 400 and 1 gives 401, which tells the two items of
// a movie apart in a dump. Fields of the later interfaces are set through QueryAs on the same
// object.
void FillMovieItem(IHdpMovieItem* item, int n) {
  const SYSTEMTIME t = Time(2024, 3, 4, 10, 20, 30, static_cast<WORD>(400 + n));
  ASSERT_EQ(item->SetThumbnailFile(L"/media/thumb item.jpg"), S_OK);
  // The awkward text sits inside a path here, with its blanks, quotes and ampersand. The joined
  // string is a temporary that lives to the end of the statement, so c_str() stays valid during
  // the call.
  ASSERT_EQ(item->SetMovieFile((std::wstring(L"/media/") + kAwkward + L".mp4").c_str()), S_OK);
  item->SetTime(&t);
  platform::QueryAs<IHdpMovieItem4>(item)->SetTimeUTC(&t);
  item->SetDuration(-1);
  item->SetFrameCount(123456);
  ASSERT_EQ(item->SetFormat(L"MP4"), S_OK);
  ASSERT_EQ(platform::QueryAs<IHdpMovieItem2>(item)->SetUserName(L"share user"), S_OK);
  ASSERT_EQ(platform::QueryAs<IHdpMovieItem2>(item)->SetPassword(L"p\u00e4ss <&>"), S_OK);
  const auto item3 = platform::QueryAs<IHdpMovieItem3>(item);
  // Two sections make their order count. The time pair is 0, 5 for s = 0 and 100, 205 for s = 1,
  // while the frame pair is -1, 7 in both.
  for (int s = 0; s < 2; ++s) {
    ComPtr<IHdpMovieFileSection> section;
    ASSERT_EQ(item3->CreateSection(section.ReleaseAndGetAddressOf()), S_OK);
    section->SetTime(&t);
    platform::QueryAs<IHdpMovieFileSection2>(section.Get())->SetTimeUTC(&t);
    section->SetInOutTime(100 * s, 200 * s + 5);
    section->SetInOutFrame(-1, 7);
    ASSERT_EQ(item3->AddSection(section.Get()), S_OK);
  }
  ComPtr<IHdpVideo> video;
  ASSERT_EQ(item->CreateVideo(video.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(video->SetFormat(L"H.264"), S_OK);
  // ContentFileTest looks for this rate in the dump as frameRate=29.970000, so the two have to
  // change together.
  ASSERT_EQ(video->SetFrameRate(29.97), S_OK);
  video->SetBitRate(8000000);
  video->SetSize(SIZE{-1, 1080});
  video->SetAspectRatio(SIZE{16, 9});
  ASSERT_EQ(video->SetScanMode(L"progressive"), S_OK);
  ASSERT_EQ(platform::QueryAs<IHdpVideo2>(video.Get())->SetStereoscopics(L"none"), S_OK);
  item->SetVideo(video.Get());
  ComPtr<IHdpAudio> audio;
  ASSERT_EQ(item->CreateAudio(audio.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(audio->SetFormat(L"AAC"), S_OK);
  audio->SetBitRate(192000);
  audio->SetChannelNum(2);
  audio->SetSamplingBit(16);
  audio->SetSamplingRate(48000);
  item->SetAudio(audio.Get());
  ASSERT_EQ(platform::QueryAs<IHdpCommonRemark>(item)->AddRemark(1, L"item remark", kAwkward), S_OK);
}

// The time is the last millisecond of 2023, which puts month, day, hour, minute, second and
// millisecond at their upper ends at once.
void FillMarkItem(IHdpMarkItem* item) {
  const SYSTEMTIME t = Time(2023, 12, 31, 23, 59, 59, 999);
  // SetMarkType takes a pointer, so the number needs a variable to point at; the storage period
  // and the sex below are passed the same way.
  const LONG markType = 3;
  platform::QueryAs<IHdpMarkItem4>(item)->SetMarkType(&markType);
  ASSERT_EQ(platform::QueryAs<IHdpMarkItem4>(item)->SetMarkComment(kAwkward), S_OK);
  ASSERT_EQ(item->SetMarkFile(L"/stills/0001.jpg"), S_OK);
  item->SetTime(&t);
  platform::QueryAs<IHdpMarkItem5>(item)->SetTimeUTC(&t);
  ASSERT_EQ(item->SetFormat(L"JPEG"), S_OK);
  ASSERT_EQ(item->SetQuality(L"90"), S_OK);
  item->SetSize(SIZE{1920, 1080});
  ASSERT_EQ(platform::QueryAs<IHdpMarkItem2>(item)->SetStereoImageType(L"mono"), S_OK);
  ASSERT_EQ(platform::QueryAs<IHdpMarkItem3>(item)->SetUserName(L"still user"), S_OK);
  ASSERT_EQ(platform::QueryAs<IHdpMarkItem3>(item)->SetPassword(L"still pass"), S_OK);
  const LONG statuses[] = {1, 2};
  // The status also picks the index: 1 gives the pair 5, 2 and 2 gives the pair 5, -1. The offsets
  // are the same in both links.
  for (LONG status : statuses) {
    ComPtr<IHdpLinkedMovie> link;
    ASSERT_EQ(item->CreateLinkedMovie(link.ReleaseAndGetAddressOf()), S_OK);
    link->SetIdAndIndex(5, status == 1 ? 2 : -1);
    link->SetTimeOffset(1000);
    link->SetFrameOffset(30);
    const auto link2 = platform::QueryAs<IHdpLinkedMovie2>(link.Get());
    link2->SetSectionIndex(1);
    // This is the largest number a 32-bit LONG can hold, so a reader or writer with a narrower
    // range, or one that adds to it, would show up in the dump.
    link2->SetSectionTimeOffset(2147483647);
    link2->SetSectionFrameOffset(12);
    link2->SetLinkedMovieStatus(status);
    ASSERT_EQ(item->AddLinkedMovie(link.Get()), S_OK);
  }
  ASSERT_EQ(platform::QueryAs<IHdpCommonRemark>(item)->AddRemark(2, L"", L"unnamed"), S_OK);
}

// Only the name depends on n, so the two channels of a document differ in that and share the rest.
// Movies are added before the mark, and ContentFileTest counts the movies and marks left after
// cutting a saved file inside the second channel, so the numbers of both matter there.
void FillChannel(IHdpChannel* channel, int n) {
  ASSERT_EQ(channel->SetName((L"Channel " + std::to_wstring(n)).c_str()), S_OK);
  ASSERT_EQ(channel->SetThumbnailFile(L"/thumbs/channel.png"), S_OK);
  platform::QueryAs<IHdpChannel2>(channel)->SetMainChannelID(1);
  ASSERT_EQ(platform::QueryAs<IHdpChannel3>(channel)->SetUserName(L"DOMAIN\\user"), S_OK);
  // ContentFileTest searches the dump for exactly this password, to see that item passwords come
  // back in each mode.
  ASSERT_EQ(platform::QueryAs<IHdpChannel3>(channel)->SetPassword(L"s\u00e9cret \u79d8\u5bc6"), S_OK);
  for (int m = 0; m < 2; ++m) {
    ComPtr<IHdpMovie> movie;
    ASSERT_EQ(channel->CreateMovie(movie.ReleaseAndGetAddressOf()), S_OK);
    // m is the one difference between the two movies of a channel.
    movie->SetMultiSaveID(m);
    ASSERT_EQ(movie->SetThumbnailFile(L"/thumbs/movie.png"), S_OK);
    ASSERT_EQ(platform::QueryAs<IHdpMovie2>(movie.Get())->SetType(L"main"), S_OK);
    for (int k = 0; k < 2; ++k) {
      ComPtr<IHdpMovieItem> item;
      ASSERT_EQ(movie->CreateMovieItem(item.ReleaseAndGetAddressOf()), S_OK);
      FillMovieItem(item.Get(), k);
      ASSERT_EQ(movie->AddMovieItem(item.Get()), S_OK);
    }
    ASSERT_EQ(platform::QueryAs<IHdpCommonRemark>(movie.Get())->AddRemark(7, L"movie", L"remark"), S_OK);
    ASSERT_EQ(channel->AddMovie(movie.Get()), S_OK);
  }
  ComPtr<IHdpMark> mark;
  ASSERT_EQ(channel->CreateMark(mark.ReleaseAndGetAddressOf()), S_OK);
  mark->SetMultiSaveID(4);
  ASSERT_EQ(mark->SetType(L"still"), S_OK);
  ComPtr<IHdpMarkItem> item;
  ASSERT_EQ(mark->CreateMarkItem(item.ReleaseAndGetAddressOf()), S_OK);
  FillMarkItem(item.Get());
  ASSERT_EQ(mark->AddMarkItem(item.Get()), S_OK);
  ASSERT_EQ(platform::QueryAs<IHdpCommonRemark>(mark.Get())->AddRemark(1, L"mark", L"m"), S_OK);
  ASSERT_EQ(channel->AddMark(mark.Get()), S_OK);
  // Both remarks carry the number 1 under different names, so code that kept a single remark for
  // each number would lose one of them.
  ASSERT_EQ(platform::QueryAs<IHdpCommonRemark>(channel)->AddRemark(1, L"a", L"first"), S_OK);
  ASSERT_EQ(platform::QueryAs<IHdpCommonRemark>(channel)->AddRemark(1, L"b", L"second"), S_OK);
}

// mode becomes the document's encryption. In the files ContentFileTest saves, 0 leaves the patient
// ID readable, while 1 and 2 do not. The common, medical and DICOM parts are each created from
// info, filled and then handed back to it.
void FillAdditional(IHdpAdditionalInfo* info, LONG mode) {
  platform::QueryAs<IHdpAdditionalInfo2>(info)->SetEncryption(mode);
  ComPtr<IHdpCommonInfo> common;
  ASSERT_EQ(info->CreateCommonInfo(common.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(common->SetPlace(kAwkward), S_OK);
  const LONG period = 10;
  common->SetStoragePeriod(&period);
  for (int c = 0; c < 2; ++c) {
    ComPtr<IHdpCommentInfo> comment;
    ASSERT_EQ(platform::QueryAs<IHdpCommonInfo2>(common.Get())->CreateCommentInfo(comment.ReleaseAndGetAddressOf()),
              S_OK);
    // c goes into the milliseconds, 0 and then 1, and is the one difference between the two
    // comments.
    const SYSTEMTIME t = Time(2024, 5, 6, 7, 8, 9, static_cast<WORD>(c));
    comment->SetTime(&t);
    platform::QueryAs<IHdpCommentInfo2>(comment.Get())->SetTimeUTC(&t);
    ASSERT_EQ(comment->SetAuthor(L"Dr. \u4f50\u85e4"), S_OK);
    ASSERT_EQ(comment->SetComment(kAwkward), S_OK);
    ASSERT_EQ(platform::QueryAs<IHdpCommonInfo2>(common.Get())->AddCommentInfo(comment.Get()), S_OK);
  }
  info->SetCommonInfo(common.Get());

  ComPtr<IHdpMedicalInfo> medical;
  ASSERT_EQ(info->CreateMedicalInfo(medical.ReleaseAndGetAddressOf()), S_OK);
  // ContentFileTest searches the saved bytes for this ID to see whether patient data is readable.
  // The DICOM part below sets the same ID again, so both places must be encrypted for the search
  // to find nothing.
  ASSERT_EQ(medical->SetPatientID(L"P-0042"), S_OK);
  ASSERT_EQ(medical->SetPatientNameKana(L"\u30e4\u30de\u30c0 \u30bf\u30ed\u30a6"), S_OK);
  ASSERT_EQ(medical->SetPatientName(L"\u5c71\u7530 \u592a\u90ce"), S_OK);
  const LONG sex = 2;
  medical->SetSex(&sex);
  const SYSTEMTIME birth = Time(1970, 1, 31, 0, 0, 0, 0);
  medical->SetDateOfBirth(&birth);
  ASSERT_EQ(medical->SetDepartment(L"Surgery"), S_OK);
  ASSERT_EQ(medical->SetOrderID(L"O-1"), S_OK);
  ASSERT_EQ(medical->SetDiseaseName(kAwkward), S_OK);
  ASSERT_EQ(medical->SetSurgicalItem(L"item"), S_OK);
  ASSERT_EQ(medical->SetSurgicalSite(L"site"), S_OK);
  ASSERT_EQ(medical->SetOperativeProcedure(L"procedure"), S_OK);
  ASSERT_EQ(medical->AddOperatingSurgeon(L"Surgeon A"), S_OK);
  ASSERT_EQ(medical->AddOperatingSurgeon(L"Surgeon B"), S_OK);
  ASSERT_EQ(medical->AddAnesthesiologist(L"Anesthesiologist C"), S_OK);
  ASSERT_EQ(medical->SetOperationRoom(L"OR 3"), S_OK);
  ASSERT_EQ(medical->AddRemark(1, L"allergy", L"penicillin"), S_OK);
  ASSERT_EQ(medical->AddRemark(2, L"", L"no name"), S_OK);
  info->SetMedicalInfo(medical.Get());

  const auto info3 = platform::QueryAs<IHdpAdditionalInfo3>(info);
  ComPtr<IHdpDicomInfo> dicom;
  ASSERT_EQ(info3->CreateDicomInfo(dicom.ReleaseAndGetAddressOf()), S_OK);
  // Both steps carry the same texts, so it is their number that a dump can check, not their order.
  for (int s = 0; s < 2; ++s) {
    ComPtr<IHdpDicomScheduledProcedureStepSequence> step;
    ASSERT_EQ(dicom->CreateScheduledProcedureStepSequence(step.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(step->SetScheduledStationAETitle(L"AE"), S_OK);
    ASSERT_EQ(step->SetScheduledProcedureStepStartDate(L"20240102"), S_OK);
    ASSERT_EQ(step->SetScheduledProcedureStepStartTime(L"101500"), S_OK);
    ASSERT_EQ(step->SetModality(L"ES"), S_OK);
    ASSERT_EQ(step->SetScheduledPerformingPhysicianName(L"Doe^John"), S_OK);
    ASSERT_EQ(step->SetScheduledProcedureStepDescription(kAwkward), S_OK);
    ASSERT_EQ(step->SetScheduledStationName(L"Station"), S_OK);
    ASSERT_EQ(step->SetScheduledProcedureStepLocation(L"Room 1"), S_OK);
    ASSERT_EQ(step->SetScheduledProcedureStepID(L"SPS-1"), S_OK);
    ASSERT_EQ(dicom->AddScheduledProcedureStepSequence(step.Get()), S_OK);
  }
  using D = IHdpDicomInfo;
  // Pairs setters with their values. They share one signature, so a table of member pointers lets
  // a single loop call them, and a further text field of that kind needs just one more row.
  const std::pair<HRESULT (D::*)(LPCWSTR), const wchar_t*> texts[] = {
      {&D::SetRequestedProcedureID, L"RP1"},
      {&D::SetRequestedProcedureDescription, kAwkward},
      {&D::SetStudyInstanceUID, L"1.2.3.4"},
      {&D::SetAccessionNumber, L"ACC"},
      {&D::SetRequestingPhysician, L"Req^Phys"},
      {&D::SetReferringPhysicianName, L"Ref^Phys"},
      {&D::SetPatientName, L"Yamada^Taro"},
      {&D::SetPatientID, L"P-0042"},
      {&D::SetPatientBirthDate, L"19700131"},
      {&D::SetPatientSex, L"F"},
      {&D::SetPatientWeight, L"61.5"},
      {&D::SetPatientState, L"stable"},
      {&D::SetPregnancyStatus, L"4"},
      {&D::SetMedicalAlerts, L"none"},
      {&D::SetAllergies, L"penicillin"},
      {&D::SetSpecialNeeds, L"wheelchair"},
  };
  // The texts in the table all differ, so the one printed on a failure names the row. A failure
  // also returns before SetDicomInfo, and info then gets none of the DICOM part.
  for (const auto& [set, text] : texts) ASSERT_EQ((dicom.Get()->*set)(text), S_OK) << text;
  info3->SetDicomInfo(dicom.Get());
}

}  // namespace

// The content and the additional information come from the document through Get calls and are
// changed in place: nothing hands them back. Channels work the other way and count only after
// AddChannel.
void FillEverything(IPaxContentParser* document, LONG mode) {
  ComPtr<IHdpContent> content;
  ASSERT_EQ(document->GetContent(content.ReleaseAndGetAddressOf()), S_OK);
  // start is 03:04:05.006 and end is 04:05:06.007, so each time field differs and a mix-up of the
  // two would show.
  const SYSTEMTIME start = Time(2024, 1, 2, 3, 4, 5, 6);
  const SYSTEMTIME end = Time(2024, 1, 2, 4, 5, 6, 7);
  content->SetId(77);
  ASSERT_EQ(content->SetName(kAwkward), S_OK);
  content->SetStartTime(&start);
  content->SetEndTime(&end);
  platform::QueryAs<IHdpContent2>(content.Get())->SetStartTimeUTC(&start);
  platform::QueryAs<IHdpContent2>(content.Get())->SetEndTimeUTC(&end);
  ASSERT_EQ(content->SetUnitName(L"Unit 1"), S_OK);
  ASSERT_EQ(content->SetThumbnailFile(L"/thumbs/content.png"), S_OK);
  ASSERT_EQ(content->SetCreatorName(L"Recorder"), S_OK);
  ASSERT_EQ(content->SetCreatorVersion(L"6.1.0"), S_OK);
  for (int u = 0; u < 2; ++u) {
    ComPtr<IHdpUpdateInfo> info;
    ASSERT_EQ(content->CreateUpdateInfo(info.ReleaseAndGetAddressOf()), S_OK);
    info->SetTime(&start);
    // The plain time takes start and the UTC time takes end, so swapping these two fields would
    // show, which it would not in the content above, where both get the same value.
    platform::QueryAs<IHdpUpdateInfo2>(info.Get())->SetTimeUTC(&end);
    ASSERT_EQ(info->SetModifierName(L"Editor"), S_OK);
    ASSERT_EQ(info->SetModifierVersion(L"2.0"), S_OK);
    ASSERT_EQ(info->SetNote(kAwkward), S_OK);
    ASSERT_EQ(content->AddUpdateInfo(info.Get()), S_OK);
  }
  for (int c = 1; c <= 2; ++c) {
    ComPtr<IHdpChannel> channel;
    ASSERT_EQ(document->CreateChannel(channel.ReleaseAndGetAddressOf()), S_OK);
    FillChannel(channel.Get(), c);
    ASSERT_EQ(document->AddChannel(channel.Get()), S_OK);
  }
  ComPtr<IHdpAdditionalInfo> info;
  ASSERT_EQ(document->GetAdditionalInfo(info.ReleaseAndGetAddressOf()), S_OK);
  FillAdditional(info.Get(), mode);
}
