#include "ContentModelDump.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/text/Utf.h"

using platform::ComPtr;

namespace {

class Dumper {
 public:
  // Without arguments this returns the collected text; the overload with three arguments prints a
  // named string value.
  std::wstring Text() const { return out_.str(); }

  // Two spaces for each level, so a line inside two open blocks starts with four.
  void Line(const std::wstring& line) { out_ << std::wstring(depth_ * 2, L' ') << line << L"\n"; }
  // The name is printed before the depth grows, so it stands one level above the lines of its
  // block.
  void Open(const std::wstring& name) {
    Line(name);
    ++depth_;
  }
  // Prints nothing; the end of a block shows only in the smaller indentation of what follows.
  void Close() { --depth_; }

  template <typename Object>
  void Text(const wchar_t* name, Object* object, HRESULT (Object::*get)(LPCWSTR*)) {
    LPCWSTR value = nullptr;
    if (object && SUCCEEDED((object->*get)(&value))) Line(std::wstring(name) + L"=\"" + value + L"\"");
  }
  template <typename Object>
  void Number(const wchar_t* name, Object* object, HRESULT (Object::*get)(LONG*)) {
    LONG value = 0;
    if (object && SUCCEEDED((object->*get)(&value))) Line(std::wstring(name) + L"=" + std::to_wstring(value));
  }
  template <typename Object>
  void Time(const wchar_t* name, Object* object, HRESULT (Object::*get)(SYSTEMTIME*)) {
    SYSTEMTIME t{};
    if (!object || FAILED((object->*get)(&t))) return;
    std::wostringstream text;
    text << name << L"=" << t.wYear << L"/" << t.wMonth << L"/" << t.wDay << L" dow" << t.wDayOfWeek << L" " << t.wHour
         << L":" << t.wMinute << L":" << t.wSecond << L"." << t.wMilliseconds;
    Line(text.str());
  }
  void Remarks(IUnknown* holder) {
    const ComPtr<IHdpCommonRemark> remarks = platform::QueryAs<IHdpCommonRemark>(holder);
    for (LONG i = 0; remarks && i < remarks->GetRemarkCount(); ++i) {
      LONG index = 0;
      LPCWSTR name = nullptr;
      LPCWSTR value = nullptr;
      ASSERT_EQ(remarks->GetRemark(i, &index, &name, &value), S_OK);
      Line(L"remark " + std::to_wstring(index) + L" \"" + name + L"\" \"" + value + L"\"");
    }
  }

 private:
  std::wostringstream out_;
  // Number of blocks currently open; back at 0 once the whole document has been dumped.
  int depth_ = 0;
};

void DumpMovieItem(Dumper& d, IHdpMovieItem* item) {
  d.Open(L"movieItem");
  d.Number(L"index", item, &IHdpMovieItem::GetIndex);
  d.Text(L"thumbnail", item, &IHdpMovieItem::GetThumbnailFile);
  d.Text(L"file", item, &IHdpMovieItem::GetMovieFile);
  d.Time(L"time", item, &IHdpMovieItem::GetTime);
  d.Time(L"timeUTC", platform::QueryAs<IHdpMovieItem4>(item).Get(), &IHdpMovieItem4::GetTimeUTC);
  d.Number(L"duration", item, &IHdpMovieItem::GetDuration);
  d.Number(L"frameCount", item, &IHdpMovieItem::GetFrameCount);
  d.Text(L"format", item, &IHdpMovieItem::GetFormat);
  const auto item2 = platform::QueryAs<IHdpMovieItem2>(item);
  d.Text(L"user", item2.Get(), &IHdpMovieItem2::GetUserName);
  d.Text(L"password", item2.Get(), &IHdpMovieItem2::GetPassword);
  const auto item3 = platform::QueryAs<IHdpMovieItem3>(item);
  for (LONG i = 0; i < item3->GetSectionCount(); ++i) {
    ComPtr<IHdpMovieFileSection> section;
    ASSERT_EQ(item3->GetSection(i, section.ReleaseAndGetAddressOf()), S_OK);
    d.Open(L"section");
    d.Number(L"index", section.Get(), &IHdpMovieFileSection::GetIndex);
    d.Time(L"time", section.Get(), &IHdpMovieFileSection::GetTime);
    d.Time(L"timeUTC", platform::QueryAs<IHdpMovieFileSection2>(section.Get()).Get(),
           &IHdpMovieFileSection2::GetTimeUTC);
    LONG in = 0, out = 0;
    if (SUCCEEDED(section->GetInOutTime(&in, &out)))
      d.Line(L"inOutTime=" + std::to_wstring(in) + L"," + std::to_wstring(out));
    if (SUCCEEDED(section->GetInOutFrame(&in, &out)))
      d.Line(L"inOutFrame=" + std::to_wstring(in) + L"," + std::to_wstring(out));
    d.Close();
  }
  ComPtr<IHdpVideo> video;
  if (SUCCEEDED(item->GetVideo(video.ReleaseAndGetAddressOf()))) {
    d.Open(L"video");
    d.Text(L"format", video.Get(), &IHdpVideo::GetFormat);
    double rate = 0;
    if (SUCCEEDED(video->GetFrameRate(&rate))) d.Line(L"frameRate=" + std::to_wstring(rate));
    d.Number(L"bitRate", video.Get(), &IHdpVideo::GetBitRate);
    SIZE size{};
    if (SUCCEEDED(video->GetSize(&size))) d.Line(L"size=" + std::to_wstring(size.cx) + L"x" + std::to_wstring(size.cy));
    if (SUCCEEDED(video->GetAspectRatio(&size)))
      d.Line(L"aspect=" + std::to_wstring(size.cx) + L":" + std::to_wstring(size.cy));
    d.Text(L"scanMode", video.Get(), &IHdpVideo::GetScanMode);
    d.Text(L"stereoscopics", platform::QueryAs<IHdpVideo2>(video.Get()).Get(), &IHdpVideo2::GetStereoscopics);
    d.Close();
  }
  ComPtr<IHdpAudio> audio;
  if (SUCCEEDED(item->GetAudio(audio.ReleaseAndGetAddressOf()))) {
    d.Open(L"audio");
    d.Text(L"format", audio.Get(), &IHdpAudio::GetFormat);
    d.Number(L"bitRate", audio.Get(), &IHdpAudio::GetBitRate);
    d.Number(L"channels", audio.Get(), &IHdpAudio::GetChannelNum);
    d.Number(L"bits", audio.Get(), &IHdpAudio::GetSamplingBit);
    d.Number(L"rate", audio.Get(), &IHdpAudio::GetSamplingRate);
    d.Close();
  }
  d.Remarks(item);
  d.Close();
}

void DumpMarkItem(Dumper& d, IHdpMarkItem* item) {
  d.Open(L"markItem");
  d.Number(L"index", item, &IHdpMarkItem::GetIndex);
  const auto item4 = platform::QueryAs<IHdpMarkItem4>(item);
  d.Number(L"markType", item4.Get(), &IHdpMarkItem4::GetMarkType);
  d.Text(L"markComment", item4.Get(), &IHdpMarkItem4::GetMarkComment);
  d.Text(L"file", item, &IHdpMarkItem::GetMarkFile);
  d.Time(L"time", item, &IHdpMarkItem::GetTime);
  d.Time(L"timeUTC", platform::QueryAs<IHdpMarkItem5>(item).Get(), &IHdpMarkItem5::GetTimeUTC);
  d.Text(L"format", item, &IHdpMarkItem::GetFormat);
  d.Text(L"quality", item, &IHdpMarkItem::GetQuality);
  SIZE size{};
  if (SUCCEEDED(item->GetSize(&size))) d.Line(L"size=" + std::to_wstring(size.cx) + L"x" + std::to_wstring(size.cy));
  d.Text(L"stereoImageType", platform::QueryAs<IHdpMarkItem2>(item).Get(), &IHdpMarkItem2::GetStereoImageType);
  const auto item3 = platform::QueryAs<IHdpMarkItem3>(item);
  d.Text(L"user", item3.Get(), &IHdpMarkItem3::GetUserName);
  d.Text(L"password", item3.Get(), &IHdpMarkItem3::GetPassword);
  for (LONG i = 0; i < item->GetLinkedMovieCount(); ++i) {
    ComPtr<IHdpLinkedMovie> link;
    ASSERT_EQ(item->GetLinkedMovie(i, link.ReleaseAndGetAddressOf()), S_OK);
    const auto link2 = platform::QueryAs<IHdpLinkedMovie2>(link.Get());
    d.Open(L"linkedMovie");
    LONG id = 0, index = 0;
    if (SUCCEEDED(link->GetIdAndIndex(&id, &index)))
      d.Line(L"idIndex=" + std::to_wstring(id) + L"," + std::to_wstring(index));
    d.Number(L"timeOffset", link.Get(), &IHdpLinkedMovie::GetTimeOffset);
    d.Number(L"frameOffset", link.Get(), &IHdpLinkedMovie::GetFrameOffset);
    d.Number(L"sectionIndex", link2.Get(), &IHdpLinkedMovie2::GetSectionIndex);
    d.Number(L"sectionTimeOffset", link2.Get(), &IHdpLinkedMovie2::GetSectionTimeOffset);
    d.Number(L"sectionFrameOffset", link2.Get(), &IHdpLinkedMovie2::GetSectionFrameOffset);
    d.Number(L"status", link2.Get(), &IHdpLinkedMovie2::GetLinkedMovieStatus);
    d.Close();
  }
  d.Remarks(item);
  d.Close();
}

void DumpChannel(Dumper& d, IHdpChannel* channel) {
  d.Open(L"channel");
  d.Number(L"id", channel, &IHdpChannel::GetId);
  d.Number(L"mainChannelID", platform::QueryAs<IHdpChannel2>(channel).Get(), &IHdpChannel2::GetMainChannelID);
  d.Text(L"name", channel, &IHdpChannel::GetName);
  d.Text(L"thumbnail", channel, &IHdpChannel::GetThumbnailFile);
  const auto channel3 = platform::QueryAs<IHdpChannel3>(channel);
  d.Text(L"user", channel3.Get(), &IHdpChannel3::GetUserName);
  d.Text(L"password", channel3.Get(), &IHdpChannel3::GetPassword);
  for (LONG i = 0; i < channel->GetMovieCount(); ++i) {
    ComPtr<IHdpMovie> movie;
    ASSERT_EQ(channel->GetMovie(i, movie.ReleaseAndGetAddressOf()), S_OK);
    d.Open(L"movie");
    d.Number(L"id", movie.Get(), &IHdpMovie::GetId);
    d.Number(L"multiSaveID", movie.Get(), &IHdpMovie::GetMultiSaveID);
    d.Text(L"thumbnail", movie.Get(), &IHdpMovie::GetThumbnailFile);
    d.Text(L"type", platform::QueryAs<IHdpMovie2>(movie.Get()).Get(), &IHdpMovie2::GetType);
    for (LONG k = 0; k < movie->GetMovieItemCount(); ++k) {
      ComPtr<IHdpMovieItem> item;
      ASSERT_EQ(movie->GetMovieItem(k, item.ReleaseAndGetAddressOf()), S_OK);
      DumpMovieItem(d, item.Get());
    }
    d.Remarks(movie.Get());
    d.Close();
  }
  for (LONG i = 0; i < channel->GetMarkCount(); ++i) {
    ComPtr<IHdpMark> mark;
    ASSERT_EQ(channel->GetMark(i, mark.ReleaseAndGetAddressOf()), S_OK);
    d.Open(L"mark");
    d.Number(L"id", mark.Get(), &IHdpMark::GetId);
    d.Number(L"multiSaveID", mark.Get(), &IHdpMark::GetMultiSaveID);
    d.Text(L"type", mark.Get(), &IHdpMark::GetType);
    for (LONG k = 0; k < mark->GetMarkItemCount(); ++k) {
      ComPtr<IHdpMarkItem> item;
      ASSERT_EQ(mark->GetMarkItem(k, item.ReleaseAndGetAddressOf()), S_OK);
      DumpMarkItem(d, item.Get());
    }
    d.Remarks(mark.Get());
    d.Close();
  }
  d.Remarks(channel);
  d.Close();
}

void DumpAdditional(Dumper& d, IHdpAdditionalInfo* info) {
  d.Open(L"additionalInfo");
  d.Number(L"encryption", platform::QueryAs<IHdpAdditionalInfo2>(info).Get(), &IHdpAdditionalInfo2::GetEncryption);
  ComPtr<IHdpCommonInfo> common;
  if (SUCCEEDED(info->GetCommonInfo(common.ReleaseAndGetAddressOf()))) {
    d.Open(L"commonInfo");
    d.Text(L"place", common.Get(), &IHdpCommonInfo::GetPlace);
    d.Number(L"storagePeriod", common.Get(), &IHdpCommonInfo::GetStoragePeriod);
    const auto common2 = platform::QueryAs<IHdpCommonInfo2>(common.Get());
    for (LONG i = 0; i < common2->GetCommentInfoCount(); ++i) {
      ComPtr<IHdpCommentInfo> comment;
      ASSERT_EQ(common2->GetCommentInfo(i, comment.ReleaseAndGetAddressOf()), S_OK);
      d.Open(L"comment");
      d.Time(L"time", comment.Get(), &IHdpCommentInfo::GetTime);
      d.Time(L"timeUTC", platform::QueryAs<IHdpCommentInfo2>(comment.Get()).Get(), &IHdpCommentInfo2::GetTimeUTC);
      d.Text(L"author", comment.Get(), &IHdpCommentInfo::GetAuthor);
      d.Text(L"comment", comment.Get(), &IHdpCommentInfo::GetComment);
      d.Close();
    }
    d.Close();
  }
  ComPtr<IHdpMedicalInfo> medical;
  if (SUCCEEDED(info->GetMedicalInfo(medical.ReleaseAndGetAddressOf()))) {
    using M = IHdpMedicalInfo;
    d.Open(L"medicalInfo");
    d.Text(L"patientID", medical.Get(), &M::GetPatientID);
    d.Text(L"patientNameKana", medical.Get(), &M::GetPatientNameKana);
    d.Text(L"patientName", medical.Get(), &M::GetPatientName);
    d.Number(L"sex", medical.Get(), &M::GetSex);
    d.Time(L"dateOfBirth", medical.Get(), &M::GetDateOfBirth);
    d.Text(L"department", medical.Get(), &M::GetDepartment);
    d.Text(L"orderID", medical.Get(), &M::GetOrderID);
    d.Text(L"diseaseName", medical.Get(), &M::GetDiseaseName);
    d.Text(L"surgicalItem", medical.Get(), &M::GetSurgicalItem);
    d.Text(L"surgicalSite", medical.Get(), &M::GetSurgicalSite);
    d.Text(L"operativeProcedure", medical.Get(), &M::GetOperativeProcedure);
    d.Text(L"operationRoom", medical.Get(), &M::GetOperationRoom);
    for (LONG i = 0; i < medical->GetOperatingSurgeonCount(); ++i) {
      LPCWSTR name = nullptr;
      ASSERT_EQ(medical->GetOperatingSurgeon(i, &name), S_OK);
      d.Line(std::wstring(L"surgeon \"") + name + L"\"");
    }
    for (LONG i = 0; i < medical->GetAnesthesiologistCount(); ++i) {
      LPCWSTR name = nullptr;
      ASSERT_EQ(medical->GetAnesthesiologist(i, &name), S_OK);
      d.Line(std::wstring(L"anesthesiologist \"") + name + L"\"");
    }
    d.Remarks(medical.Get());
    d.Close();
  }
  ComPtr<IHdpDicomInfo> dicom;
  const auto info3 = platform::QueryAs<IHdpAdditionalInfo3>(info);
  if (SUCCEEDED(info3->GetDicomInfo(dicom.ReleaseAndGetAddressOf()))) {
    using D = IHdpDicomInfo;
    using S = IHdpDicomScheduledProcedureStepSequence;
    d.Open(L"dicomInfo");
    for (LONG i = 0; i < dicom->GetScheduledProcedureStepSequenceCount(); ++i) {
      ComPtr<S> step;
      ASSERT_EQ(dicom->GetScheduledProcedureStepSequence(i, step.ReleaseAndGetAddressOf()), S_OK);
      d.Open(L"step");
      d.Number(L"index", step.Get(), &S::GetIndex);
      d.Text(L"ScheduledStationAETitle", step.Get(), &S::GetScheduledStationAETitle);
      d.Text(L"ScheduledProcedureStepStartDate", step.Get(), &S::GetScheduledProcedureStepStartDate);
      d.Text(L"ScheduledProcedureStepStartTime", step.Get(), &S::GetScheduledProcedureStepStartTime);
      d.Text(L"Modality", step.Get(), &S::GetModality);
      d.Text(L"ScheduledPerformingPhysicianName", step.Get(), &S::GetScheduledPerformingPhysicianName);
      d.Text(L"ScheduledProcedureStepDescription", step.Get(), &S::GetScheduledProcedureStepDescription);
      d.Text(L"ScheduledStationName", step.Get(), &S::GetScheduledStationName);
      d.Text(L"ScheduledProcedureStepLocation", step.Get(), &S::GetScheduledProcedureStepLocation);
      d.Text(L"ScheduledProcedureStepID", step.Get(), &S::GetScheduledProcedureStepID);
      d.Close();
    }
    d.Text(L"RequestedProcedureID", dicom.Get(), &D::GetRequestedProcedureID);
    d.Text(L"RequestedProcedureDescription", dicom.Get(), &D::GetRequestedProcedureDescription);
    d.Text(L"StudyInstanceUID", dicom.Get(), &D::GetStudyInstanceUID);
    d.Text(L"AccessionNumber", dicom.Get(), &D::GetAccessionNumber);
    d.Text(L"RequestingPhysician", dicom.Get(), &D::GetRequestingPhysician);
    d.Text(L"ReferringPhysicianName", dicom.Get(), &D::GetReferringPhysicianName);
    d.Text(L"PatientName", dicom.Get(), &D::GetPatientName);
    d.Text(L"PatientID", dicom.Get(), &D::GetPatientID);
    d.Text(L"PatientBirthDate", dicom.Get(), &D::GetPatientBirthDate);
    d.Text(L"PatientSex", dicom.Get(), &D::GetPatientSex);
    d.Text(L"PatientWeight", dicom.Get(), &D::GetPatientWeight);
    d.Text(L"PatientState", dicom.Get(), &D::GetPatientState);
    d.Text(L"PregnancyStatus", dicom.Get(), &D::GetPregnancyStatus);
    d.Text(L"MedicalAlerts", dicom.Get(), &D::GetMedicalAlerts);
    d.Text(L"Allergies", dicom.Get(), &D::GetAllergies);
    d.Text(L"SpecialNeeds", dicom.Get(), &D::GetSpecialNeeds);
    d.Close();
  }
  d.Close();
}

void DumpContent(Dumper& d, IHdpContent* content) {
  const auto content2 = platform::QueryAs<IHdpContent2>(content);
  d.Open(L"content");
  d.Number(L"id", content, &IHdpContent::GetId);
  d.Text(L"name", content, &IHdpContent::GetName);
  d.Time(L"start", content, &IHdpContent::GetStartTime);
  d.Time(L"end", content, &IHdpContent::GetEndTime);
  d.Time(L"startUTC", content2.Get(), &IHdpContent2::GetStartTimeUTC);
  d.Time(L"endUTC", content2.Get(), &IHdpContent2::GetEndTimeUTC);
  d.Text(L"unit", content, &IHdpContent::GetUnitName);
  d.Text(L"thumbnail", content, &IHdpContent::GetThumbnailFile);
  d.Text(L"creatorName", content, &IHdpContent::GetCreatorName);
  d.Text(L"creatorVersion", content, &IHdpContent::GetCreatorVersion);
  for (LONG i = 0; i < content->GetUpdateInfoCount(); ++i) {
    ComPtr<IHdpUpdateInfo> info;
    ASSERT_EQ(content->GetUpdateInfo(i, info.ReleaseAndGetAddressOf()), S_OK);
    d.Open(L"updateInfo");
    d.Time(L"time", info.Get(), &IHdpUpdateInfo::GetTime);
    d.Time(L"timeUTC", platform::QueryAs<IHdpUpdateInfo2>(info.Get()).Get(), &IHdpUpdateInfo2::GetTimeUTC);
    d.Text(L"modifierName", info.Get(), &IHdpUpdateInfo::GetModifierName);
    d.Text(L"modifierVersion", info.Get(), &IHdpUpdateInfo::GetModifierVersion);
    d.Text(L"note", info.Get(), &IHdpUpdateInfo::GetNote);
    d.Close();
  }
  d.Close();
}

void DumpChannels(Dumper& d, IPaxContentParser* document) {
  for (LONG i = 0; i < document->GetChannelCount(); ++i) {
    ComPtr<IHdpChannel> channel;
    ASSERT_EQ(document->GetChannel(i, channel.ReleaseAndGetAddressOf()), S_OK);
    DumpChannel(d, channel.Get());
  }
}

}  // namespace

// Gets the class factory once, for all documents made later. EXPECT is used because the fatal
// ASSERT macros return from the function and cannot be used in a constructor; a failure is
// recorded and the test goes on.
ContentDocuments::ContentDocuments() {
  EXPECT_EQ(platform::GetClassObjectFromModule(L"PaxContentParser.dll", CLSID_PaxContentParser, IID_IClassFactory,
                                               factory_.ReleaseAndGetVoidAddress(), server_),
            S_OK);
}

// Makes a new document on every call. Without a factory the result is a null pointer, which
// callers do not test for, so the failure recorded in the constructor is the one to look at first.
ComPtr<IPaxContentParser> ContentDocuments::Create() {
  ComPtr<IPaxContentParser> document;
  if (factory_) {
    EXPECT_EQ(factory_->CreateInstance(nullptr, IID_IPaxContentParser, document.ReleaseAndGetVoidAddress()), S_OK);
  }
  return document;
}

// Goes through the interface whose Load takes a password. The result code is returned unchanged,
// because tests compare exact failure codes. The document must not be null.
HRESULT Load(IPaxContentParser* document, const std::string& path, const wchar_t* password) {
  return platform::QueryAs<IPaxContentParser3>(document)->Load(platform::Utf8ToWide(path).c_str(), password);
}

// The path is UTF-8 and is converted to wide characters; the converted string is a temporary that
// lives until Save has returned.
HRESULT Save(IPaxContentParser* document, const std::string& path, const wchar_t* password) {
  return platform::QueryAs<IPaxContentParser3>(document)->Save(platform::Utf8ToWide(path).c_str(), password);
}

std::wstring DumpDocument(IPaxContentParser* document) {
  Dumper d;
  LONG version = 0;
  if (SUCCEEDED(document->GetVersion(&version))) d.Line(L"version=" + std::to_wstring(version));
  ComPtr<IHdpContent> content;
  if (SUCCEEDED(document->GetContent(content.ReleaseAndGetAddressOf()))) DumpContent(d, content.Get());
  DumpChannels(d, document);
  ComPtr<IHdpAdditionalInfo> info;
  if (SUCCEEDED(document->GetAdditionalInfo(info.ReleaseAndGetAddressOf()))) DumpAdditional(d, info.Get());
  return d.Text();
}
