/*
 * Fills a content document through its COM interfaces with fixed values, so that saving, loading
 * and dumping it exercise the model widely. FillEverything starts at the top and hands the
 * channels and the additional info to helpers, which work down through movies, marks and their
 * items. Below the document one pattern repeats: the parent creates a child, the child is filled,
 * and a Set or Add call on the parent attaches it. Many lists get two entries, and values such as
 * -1, empty names and awkward texts reach the edge cases.
 */
#include "ContentModelDump.h"

using platform::ComPtr;

namespace {

// The third member of SYSTEMTIME is the day of the week, so a 0 stands between month and day. It
// stays 0 whatever weekday the date falls on, which matters when comparing with a time whose
// weekday was computed.
SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms) {
  return SYSTEMTIME{year, month, 0, day, hour, minute, second, ms};
}

// Kanji, kana and the characters XML escapes.
constexpr const wchar_t* kAwkward = L"\u5c71\u7530 \u30e4\u30de\u30c0 <a&b> \"q\" 'x'";

// Fills an item that the caller has created and will add to its movie. Only the milliseconds
// depend on n, 400 for the first item and 401 for the second, and that is the sole difference
// between the two items of a movie.
void FillMovieItem(IHdpMovieItem* item, int n) {
  const SYSTEMTIME t = Time(2024, 3, 4, 10, 20, 30, static_cast<WORD>(400 + n));
  item->SetThumbnailFile(L"/media/thumb item.jpg");
  // The path is only text to be stored: the quotes and angle brackets in it could not occur in a
  // Windows file name.
  item->SetMovieFile((std::wstring(L"/media/") + kAwkward + L".mp4").c_str());
  item->SetTime(&t);
  platform::QueryAs<IHdpMovieItem4>(item)->SetTimeUTC(&t);
  item->SetDuration(-1);
  item->SetFrameCount(123456);
  item->SetFormat(L"MP4");
  platform::QueryAs<IHdpMovieItem2>(item)->SetUserName(L"share user");
  platform::QueryAs<IHdpMovieItem2>(item)->SetPassword(L"p\u00e4ss <&>");
  const auto item3 = platform::QueryAs<IHdpMovieItem3>(item);
  for (int s = 0; s < 2; ++s) {
    ComPtr<IHdpMovieFileSection> section;
    item3->CreateSection(section.ReleaseAndGetAddressOf());
    section->SetTime(&t);
    platform::QueryAs<IHdpMovieFileSection2>(section.Get())->SetTimeUTC(&t);
    // The bounds are 0 and 5 for the first section, 100 and 205 for the second, so swapped
    // sections or swapped ends can be told apart.
    section->SetInOutTime(100 * s, 200 * s + 5);
    section->SetInOutFrame(-1, 7);
    item3->AddSection(section.Get());
  }
  ComPtr<IHdpVideo> video;
  item->CreateVideo(video.ReleaseAndGetAddressOf());
  video->SetFormat(L"H.264");
  video->SetFrameRate(29.97);
  video->SetBitRate(8000000);
  // A width of -1 beside a real height shows whether the two sides keep their values
  // independently.
  video->SetSize(SIZE{-1, 1080});
  video->SetAspectRatio(SIZE{16, 9});
  video->SetScanMode(L"progressive");
  platform::QueryAs<IHdpVideo2>(video.Get())->SetStereoscopics(L"none");
  item->SetVideo(video.Get());
  ComPtr<IHdpAudio> audio;
  item->CreateAudio(audio.ReleaseAndGetAddressOf());
  audio->SetFormat(L"AAC");
  audio->SetBitRate(192000);
  audio->SetChannelNum(2);
  audio->SetSamplingBit(16);
  audio->SetSamplingRate(48000);
  item->SetAudio(audio.Get());
  platform::QueryAs<IHdpCommonRemark>(item)->AddRemark(1, L"item remark", kAwkward);
}

void FillMarkItem(IHdpMarkItem* item) {
  const SYSTEMTIME t = Time(2023, 12, 31, 23, 59, 59, 999);
  // Mark type, storage period and sex are passed by address, so each needs a named variable; a
  // literal has no address to take.
  const LONG markType = 3;
  platform::QueryAs<IHdpMarkItem4>(item)->SetMarkType(&markType);
  platform::QueryAs<IHdpMarkItem4>(item)->SetMarkComment(kAwkward);
  item->SetMarkFile(L"/stills/0001.jpg");
  item->SetTime(&t);
  platform::QueryAs<IHdpMarkItem5>(item)->SetTimeUTC(&t);
  item->SetFormat(L"JPEG");
  item->SetQuality(L"90");
  item->SetSize(SIZE{1920, 1080});
  platform::QueryAs<IHdpMarkItem2>(item)->SetStereoImageType(L"mono");
  platform::QueryAs<IHdpMarkItem3>(item)->SetUserName(L"still user");
  platform::QueryAs<IHdpMarkItem3>(item)->SetPassword(L"still pass");
  const LONG statuses[] = {1, 2};
  for (LONG status : statuses) {
    ComPtr<IHdpLinkedMovie> link;
    item->CreateLinkedMovie(link.ReleaseAndGetAddressOf());
    // Status 1 goes with index 2 and status 2 with index -1, so a link with a negative index sits
    // next to one with a real index.
    link->SetIdAndIndex(5, status == 1 ? 2 : -1);
    link->SetTimeOffset(1000);
    link->SetFrameOffset(30);
    const auto link2 = platform::QueryAs<IHdpLinkedMovie2>(link.Get());
    link2->SetSectionIndex(1);
    // This is the largest value of a 32-bit LONG; a step that adds to it or narrows it would not
    // keep it.
    link2->SetSectionTimeOffset(2147483647);
    link2->SetSectionFrameOffset(12);
    link2->SetLinkedMovieStatus(status);
    item->AddLinkedMovie(link.Get());
  }
  platform::QueryAs<IHdpCommonRemark>(item)->AddRemark(2, L"", L"unnamed");
}

// The number n shows up only in the name. A channel gets two movies of two items, so the two
// channels from FillEverything hold 2 x 2 x 2 = 8 movie items and, at two sections an item, 16
// sections. The mark side has one mark with one item.
void FillChannel(IHdpChannel* channel, int n) {
  channel->SetName((L"Channel " + std::to_wstring(n)).c_str());
  channel->SetThumbnailFile(L"/thumbs/channel.png");
  platform::QueryAs<IHdpChannel2>(channel)->SetMainChannelID(1);
  platform::QueryAs<IHdpChannel3>(channel)->SetUserName(L"DOMAIN\\user");
  platform::QueryAs<IHdpChannel3>(channel)->SetPassword(L"s\u00e9cret \u79d8\u5bc6");
  for (int m = 0; m < 2; ++m) {
    ComPtr<IHdpMovie> movie;
    channel->CreateMovie(movie.ReleaseAndGetAddressOf());
    movie->SetMultiSaveID(m);
    movie->SetThumbnailFile(L"/thumbs/movie.png");
    platform::QueryAs<IHdpMovie2>(movie.Get())->SetType(L"main");
    for (int k = 0; k < 2; ++k) {
      ComPtr<IHdpMovieItem> item;
      movie->CreateMovieItem(item.ReleaseAndGetAddressOf());
      FillMovieItem(item.Get(), k);
      movie->AddMovieItem(item.Get());
    }
    platform::QueryAs<IHdpCommonRemark>(movie.Get())->AddRemark(7, L"movie", L"remark");
    channel->AddMovie(movie.Get());
  }
  ComPtr<IHdpMark> mark;
  channel->CreateMark(mark.ReleaseAndGetAddressOf());
  mark->SetMultiSaveID(4);
  mark->SetType(L"still");
  ComPtr<IHdpMarkItem> item;
  mark->CreateMarkItem(item.ReleaseAndGetAddressOf());
  FillMarkItem(item.Get());
  mark->AddMarkItem(item.Get());
  platform::QueryAs<IHdpCommonRemark>(mark.Get())->AddRemark(1, L"mark", L"m");
  channel->AddMark(mark.Get());
  // Both remarks carry the number 1 and differ in name and text, so a list that took the number
  // for a unique key would lose one of them.
  platform::QueryAs<IHdpCommonRemark>(channel)->AddRemark(1, L"a", L"first");
  platform::QueryAs<IHdpCommonRemark>(channel)->AddRemark(1, L"b", L"second");
}

// The mode goes unchanged to the encryption setting and influences none of the other values, so
// documents filled with different modes differ in that setting alone. The common, medical and
// DICOM parts are each created from info, filled and then set on it.
void FillAdditional(IHdpAdditionalInfo* info, LONG mode) {
  platform::QueryAs<IHdpAdditionalInfo2>(info)->SetEncryption(mode);
  ComPtr<IHdpCommonInfo> common;
  info->CreateCommonInfo(common.ReleaseAndGetAddressOf());
  common->SetPlace(kAwkward);
  const LONG period = 10;
  common->SetStoragePeriod(&period);
  for (int c = 0; c < 2; ++c) {
    ComPtr<IHdpCommentInfo> comment;
    platform::QueryAs<IHdpCommonInfo2>(common.Get())->CreateCommentInfo(comment.ReleaseAndGetAddressOf());
    const SYSTEMTIME t = Time(2024, 5, 6, 7, 8, 9, static_cast<WORD>(c));
    comment->SetTime(&t);
    platform::QueryAs<IHdpCommentInfo2>(comment.Get())->SetTimeUTC(&t);
    comment->SetAuthor(L"Dr. \u4f50\u85e4");
    comment->SetComment(kAwkward);
    platform::QueryAs<IHdpCommonInfo2>(common.Get())->AddCommentInfo(comment.Get());
  }
  info->SetCommonInfo(common.Get());

  ComPtr<IHdpMedicalInfo> medical;
  info->CreateMedicalInfo(medical.ReleaseAndGetAddressOf());
  medical->SetPatientID(L"P-0042");
  medical->SetPatientNameKana(L"\u30e4\u30de\u30c0 \u30bf\u30ed\u30a6");
  medical->SetPatientName(L"\u5c71\u7530 \u592a\u90ce");
  const LONG sex = 2;
  medical->SetSex(&sex);
  const SYSTEMTIME birth = Time(1970, 1, 31, 0, 0, 0, 0);
  medical->SetDateOfBirth(&birth);
  medical->SetDepartment(L"Surgery");
  medical->SetOrderID(L"O-1");
  medical->SetDiseaseName(kAwkward);
  medical->SetSurgicalItem(L"item");
  medical->SetSurgicalSite(L"site");
  medical->SetOperativeProcedure(L"procedure");
  medical->AddOperatingSurgeon(L"Surgeon A");
  medical->AddOperatingSurgeon(L"Surgeon B");
  medical->AddAnesthesiologist(L"Anesthesiologist C");
  medical->SetOperationRoom(L"OR 3");
  medical->AddRemark(1, L"allergy", L"penicillin");
  // A remark with an empty name still has a number and a text, so code that skipped entries
  // without a name would lose it.
  medical->AddRemark(2, L"", L"no name");
  info->SetMedicalInfo(medical.Get());

  const auto info3 = platform::QueryAs<IHdpAdditionalInfo3>(info);
  ComPtr<IHdpDicomInfo> dicom;
  info3->CreateDicomInfo(dicom.ReleaseAndGetAddressOf());
  for (int s = 0; s < 2; ++s) {
    ComPtr<IHdpDicomScheduledProcedureStepSequence> step;
    dicom->CreateScheduledProcedureStepSequence(step.ReleaseAndGetAddressOf());
    step->SetScheduledStationAETitle(L"AE");
    step->SetScheduledProcedureStepStartDate(L"20240102");
    step->SetScheduledProcedureStepStartTime(L"101500");
    step->SetModality(L"ES");
    step->SetScheduledPerformingPhysicianName(L"Doe^John");
    step->SetScheduledProcedureStepDescription(kAwkward);
    step->SetScheduledStationName(L"Station");
    step->SetScheduledProcedureStepLocation(L"Room 1");
    step->SetScheduledProcedureStepID(L"SPS-1");
    dicom->AddScheduledProcedureStepSequence(step.Get());
  }
  using D = IHdpDicomInfo;
  // These setters share one signature, so pointers to them sit in a table beside their texts. A
  // further text field of this kind needs one more row.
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
  // The built-in ->* takes a raw pointer, hence Get(). The brackets around it are required because
  // a call binds more tightly than ->*.
  for (const auto& [set, text] : texts) (dicom.Get()->*set)(text);
  info3->SetDicomInfo(dicom.Get());
}

}  // namespace

// Content and additional info are fetched from the document and no Set call follows, so the fill
// relies on both being live parts of it. Channels, in contrast, are created detached and join
// through AddChannel. The mode matters only to the additional info.
void FillEverything(IPaxContentParser* document, LONG mode) {
  ComPtr<IHdpContent> content;
  document->GetContent(content.ReleaseAndGetAddressOf());
  // From month to millisecond the start counts 1, 2, 3, 4, 5, 6, so two fields exchanged on the
  // way through a file show up at once.
  const SYSTEMTIME start = Time(2024, 1, 2, 3, 4, 5, 6);
  const SYSTEMTIME end = Time(2024, 1, 2, 4, 5, 6, 7);
  content->SetId(77);
  content->SetName(kAwkward);
  content->SetStartTime(&start);
  content->SetEndTime(&end);
  platform::QueryAs<IHdpContent2>(content.Get())->SetStartTimeUTC(&start);
  platform::QueryAs<IHdpContent2>(content.Get())->SetEndTimeUTC(&end);
  content->SetUnitName(L"Unit 1");
  content->SetThumbnailFile(L"/thumbs/content.png");
  content->SetCreatorName(L"Recorder");
  content->SetCreatorVersion(L"6.1.0");
  for (int u = 0; u < 2; ++u) {
    ComPtr<IHdpUpdateInfo> info;
    content->CreateUpdateInfo(info.ReleaseAndGetAddressOf());
    info->SetTime(&start);
    // The UTC time gets the end value while the plain time above gets the start value, so mixing
    // up the two fields is visible.
    platform::QueryAs<IHdpUpdateInfo2>(info.Get())->SetTimeUTC(&end);
    info->SetModifierName(L"Editor");
    info->SetModifierVersion(L"2.0");
    info->SetNote(kAwkward);
    content->AddUpdateInfo(info.Get());
  }
  for (int c = 1; c <= 2; ++c) {
    ComPtr<IHdpChannel> channel;
    document->CreateChannel(channel.ReleaseAndGetAddressOf());
    FillChannel(channel.Get(), c);
    document->AddChannel(channel.Get());
  }
  ComPtr<IHdpAdditionalInfo> info;
  document->GetAdditionalInfo(info.ReleaseAndGetAddressOf());
  FillAdditional(info.Get(), mode);
}
