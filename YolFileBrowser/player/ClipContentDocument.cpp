#include "YolFileBrowser/player/ClipContentDocument.h"

#include <vector>

#include "YolClipAdditionalInfo.h"
#include "YolClipDicomInfo.h"
#include "YolClipMedicalInfo.h"
#include "platform/com/ComPtr.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

// The unit and creator every written document names.
constexpr const wchar_t* kUnitName = L"Fernhill";
constexpr const wchar_t* kCreatorName = L"QRN";
constexpr const wchar_t* kCreatorVersion = L"2.00";
// The parser's key-text protection of the patient data.
constexpr LONG kKeyTextProtection = 1;

class Builder {
 public:
  Builder(IYolClipInfo& clip, const ClipContentOptions& options, IPaxContentParser& document)
      : clip_(clip), options_(options), document_(document) {}

  [[nodiscard]] HRESULT Build() {
    WriteContent();
    WriteChannels();
    WriteChapters();
    WriteAdditionalInfo();
    return result_;
  }

 private:
  // Keeps the first value or element the document refused; the build goes on.
  void Keep(HRESULT hr) {
    if (FAILED(hr) && SUCCEEDED(result_)) result_ = hr;
  }

  // A null path becomes an empty string. Without fullPath, D:\clips\a.mp4 is stored as a.mp4.
  std::wstring StoredPath(LPCWSTR path) const {
    const std::wstring text = path ? path : L"";
    return options_.fullPath ? text : FileNameOf(text);
  }

  void WriteContent() {
    ComPtr<IHdpContent> content;
    if (FAILED(document_.GetContent(content.ReleaseAndGetAddressOf()))) return;
    Keep(content->SetName(clip_.GetTitle()));
    SYSTEMTIME recorded{};
    if (SUCCEEDED(clip_.GetRecordDate(&recorded))) {
      content->SetStartTime(&recorded);
      content->SetEndTime(&recorded);
    }
    Keep(content->SetUnitName(kUnitName));
    Keep(content->SetCreatorName(kCreatorName));
    Keep(content->SetCreatorVersion(kCreatorVersion));
  }

  ComPtr<IHdpChannel> AddChannel() {
    ComPtr<IHdpChannel> channel;
    if (FAILED(document_.CreateChannel(channel.ReleaseAndGetAddressOf())) ||
        FAILED(document_.AddChannel(channel.Get())))
      return nullptr;
    if (!options_.userName.empty()) {
      if (auto shared = QueryAs<IHdpChannel3>(channel.Get())) {
        Keep(shared->SetUserName(options_.userName.c_str()));
        Keep(shared->SetPassword(options_.password.c_str()));
      }
    }
    if (!firstChannel_) firstChannel_ = channel;
    return channel;
  }

  void AddMovie(IHdpChannel& channel, const std::vector<LPCWSTR>& paths) {
    ComPtr<IHdpMovie> movie;
    if (FAILED(channel.CreateMovie(movie.ReleaseAndGetAddressOf()))) return;
    for (LPCWSTR path : paths) {
      ComPtr<IHdpMovieItem> item;
      if (FAILED(movie->CreateMovieItem(item.ReleaseAndGetAddressOf()))) continue;
      Keep(item->SetMovieFile(StoredPath(path).c_str()));
      if (SUCCEEDED(movie->AddMovieItem(item.Get()))) moviesWritten_ = true;
    }
    Keep(channel.AddMovie(movie.Get()));
  }

  // The multi-channel interface wins when the clip has it, even if it reports no channels; the
  // clip's own movie list is then not read. Otherwise that list fills a single channel.
  void WriteChannels() {
    if (auto channels = QueryAs<IYolClipMultiChannelMovieInfo>(&clip_)) {
      for (ULONG c = 0; c < channels->GetChannelCount(); ++c) {
        const ComPtr<IHdpChannel> channel = AddChannel();
        LONG count = 0;
        // When only the count fails, the channel has already been added and stays in the document
        // without a movie.
        if (!channel || FAILED(channels->GetMovieCount(c, &count))) continue;
        std::vector<LPCWSTR> paths;
        for (LONG i = 0; i < count; ++i) {
          LPCWSTR path = nullptr;
          if (SUCCEEDED(channels->GetMoviePath(c, static_cast<ULONG>(i), &path)) && path) paths.push_back(path);
        }
        AddMovie(*channel.Get(), paths);
      }
      return;
    }
    const ComPtr<IHdpChannel> channel = AddChannel();
    // The channel is added before the count is checked, so a clip without movies still has a
    // channel to carry its chapters.
    if (!channel || clip_.GetMovieFileCount() <= 0) return;
    std::vector<LPCWSTR> paths;
    // A null path stays in this list and becomes an empty file name through StoredPath; the
    // multi-channel branch drops it instead.
    for (LONG i = 0; i < clip_.GetMovieFileCount(); ++i) paths.push_back(clip_.GetMovieFilePath(static_cast<ULONG>(i)));
    AddMovie(*channel.Get(), paths);
  }

  void WriteChapters() {
    if (!firstChannel_) return;
    for (ULONG i = 0; i < clip_.GetChapterCount(); ++i) {
      LPCWSTR still = nullptr;
      const LONG time = clip_.GetChapter(i, &still);
      ComPtr<IHdpMark> mark;
      ComPtr<IHdpMarkItem> item;
      if (FAILED(firstChannel_->CreateMark(mark.ReleaseAndGetAddressOf())) ||
          FAILED(mark->CreateMarkItem(item.ReleaseAndGetAddressOf())))
        continue;
      if (still && *still) Keep(item->SetMarkFile(StoredPath(still).c_str()));
      if (moviesWritten_) {
        ComPtr<IHdpLinkedMovie> link;
        if (SUCCEEDED(item->CreateLinkedMovie(link.ReleaseAndGetAddressOf()))) {
          link->SetIdAndIndex(1, -1);
          link->SetTimeOffset(time);
          Keep(item->AddLinkedMovie(link.Get()));
        }
      }
      Keep(mark->AddMarkItem(item.Get()));
      Keep(firstChannel_->AddMark(mark.Get()));
    }
  }

  void WriteAdditionalInfo() {
    ComPtr<IHdpAdditionalInfo> additional;
    if (FAILED(document_.GetAdditionalInfo(additional.ReleaseAndGetAddressOf()))) return;
    if (auto protection = QueryAs<IHdpAdditionalInfo2>(additional.Get())) protection->SetEncryption(kKeyTextProtection);
    // The three writers are independent: one that finds no source data or cannot create its block
    // does not hold back the others.
    WriteComment(*additional.Get());
    WriteMedical(*additional.Get());
    WriteDicom(*additional.Get());
  }

  void WriteComment(IHdpAdditionalInfo& additional) {
    const auto clipInfo = QueryAs<IYolClipAdditionalInfo>(&clip_);
    LPCWSTR text = clipInfo ? clipInfo->GetComment() : nullptr;
    if (!text || !*text) return;
    ComPtr<IHdpCommonInfo> common;
    if (FAILED(additional.CreateCommonInfo(common.ReleaseAndGetAddressOf()))) return;
    const auto comments = QueryAs<IHdpCommonInfo2>(common.Get());
    ComPtr<IHdpCommentInfo> comment;
    if (!comments || FAILED(comments->CreateCommentInfo(comment.ReleaseAndGetAddressOf()))) return;
    Keep(comment->SetComment(text));
    Keep(comments->AddCommentInfo(comment.Get()));
    Keep(additional.SetCommonInfo(common.Get()));
  }

  void WriteMedical(IHdpAdditionalInfo& additional) {
    const auto source = QueryAs<IYolClipMedicalInfo>(&clip_);
    ComPtr<IHdpMedicalInfo> medical;
    if (!source || FAILED(additional.CreateMedicalInfo(medical.ReleaseAndGetAddressOf()))) return;
    IYolClipMedicalInfo& from = *source.Get();
    Keep(medical->SetPatientID(from.GetPatientID()));
    Keep(medical->SetPatientNameKana(from.GetPatientNameKana()));
    Keep(medical->SetPatientName(from.GetPatientName()));
    const LONG sex = from.GetSex();
    const LONG writtenSex = sex >= 1 && sex <= 3 ? sex : 0;
    Keep(medical->SetSex(&writtenSex));
    SYSTEMTIME birth{};
    if (SUCCEEDED(from.GetDateOfBirth(&birth))) Keep(medical->SetDateOfBirth(&birth));
    Keep(medical->SetDepartment(from.GetDepartment()));
    Keep(medical->SetOrderID(from.GetOrderID()));
    Keep(medical->SetDiseaseName(from.GetDiseaseName()));
    Keep(medical->SetSurgicalItem(from.GetSurgicalItem()));
    Keep(medical->SetSurgicalSite(from.GetSurgicalSite()));
    Keep(medical->SetOperativeProcedure(from.GetOperativeProcedure()));
    for (LPCWSTR surgeon : {from.GetOperatingSurgeon1(), from.GetOperatingSurgeon2(), from.GetOperatingSurgeon3(),
                            from.GetOperatingSurgeon4(), from.GetOperatingSurgeon5()})
      Keep(medical->AddOperatingSurgeon(surgeon));
    for (LPCWSTR anaesthesiologist :
         {from.GetAnesthesiologist1(), from.GetAnesthesiologist2(), from.GetAnesthesiologist3(),
          from.GetAnesthesiologist4(), from.GetAnesthesiologist5()})
      Keep(medical->AddAnesthesiologist(anaesthesiologist));
    Keep(medical->SetOperationRoom(from.GetOperationRoom()));
    LONG index = 1;
    for (LPCWSTR remark :
         {from.GetRemark1(), from.GetRemark2(), from.GetRemark3(), from.GetRemark4(), from.GetRemark5()})
      Keep(medical->AddRemark(index++, L"", remark));
    Keep(additional.SetMedicalInfo(medical.Get()));
  }

  void WriteDicom(IHdpAdditionalInfo& additional) {
    const auto source = QueryAs<IYolClipDicomInfo>(&clip_);
    const auto dicomHolder = QueryAs<IHdpAdditionalInfo3>(&additional);
    ComPtr<IHdpDicomInfo> dicom;
    if (!source || !dicomHolder || FAILED(dicomHolder->CreateDicomInfo(dicom.ReleaseAndGetAddressOf()))) return;
    IYolClipDicomInfo& from = *source.Get();
    for (LONG i = 0; i < from.GetScheduledProcedureStepSequenceCount(); ++i) {
      ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
      ComPtr<IHdpDicomScheduledProcedureStepSequence> written;
      if (FAILED(from.GetScheduledProcedureStepSequence(i, step.ReleaseAndGetAddressOf())) ||
          FAILED(dicom->CreateScheduledProcedureStepSequence(written.ReleaseAndGetAddressOf())))
        continue;
      Keep(written->SetScheduledStationAETitle(step->GetScheduledStationAETitle()));
      Keep(written->SetScheduledProcedureStepStartDate(step->GetScheduledProcedureStepStartDate()));
      Keep(written->SetScheduledProcedureStepStartTime(step->GetScheduledProcedureStepStartTime()));
      Keep(written->SetModality(step->GetModality()));
      Keep(written->SetScheduledPerformingPhysicianName(step->GetScheduledPerformingPhysicianName()));
      Keep(written->SetScheduledProcedureStepDescription(step->GetScheduledProcedureStepDescription()));
      Keep(written->SetScheduledStationName(step->GetScheduledStationName()));
      Keep(written->SetScheduledProcedureStepLocation(step->GetScheduledProcedureStepLocation()));
      Keep(written->SetScheduledProcedureStepID(step->GetScheduledProcedureStepID()));
      Keep(dicom->AddScheduledProcedureStepSequence(written.Get()));
    }
    Keep(dicom->SetRequestedProcedureID(from.GetRequestedProcedureID()));
    Keep(dicom->SetRequestedProcedureDescription(from.GetRequestedProcedureDescription()));
    Keep(dicom->SetStudyInstanceUID(from.GetStudyInstanceUID()));
    Keep(dicom->SetAccessionNumber(from.GetAccessionNumber()));
    Keep(dicom->SetRequestingPhysician(from.GetRequestingPhysician()));
    Keep(dicom->SetReferringPhysicianName(from.GetReferringPhysicianName()));
    Keep(dicom->SetPatientName(from.GetPatientName()));
    Keep(dicom->SetPatientID(from.GetPatientID()));
    Keep(dicom->SetPatientBirthDate(from.GetPatientBirthDate()));
    Keep(dicom->SetPatientSex(from.GetPatientSex()));
    Keep(dicom->SetPatientWeight(from.GetPatientWeight()));
    Keep(dicom->SetPatientState(from.GetPatientState()));
    Keep(dicom->SetPregnancyStatus(from.GetPregnancyStatus()));
    Keep(dicom->SetMedicalAlerts(from.GetMedicalAlerts()));
    Keep(dicom->SetAllergies(from.GetAllergies()));
    Keep(dicom->SetSpecialNeeds(from.GetSpecialNeeds()));
    Keep(dicomHolder->SetDicomInfo(dicom.Get()));
  }

  IYolClipInfo& clip_;
  const ClipContentOptions& options_;
  IPaxContentParser& document_;
  ComPtr<IHdpChannel> firstChannel_;
  bool moviesWritten_ = false;
  HRESULT result_ = S_OK;
};

}  // namespace

HRESULT BuildClipContent(IYolClipInfo& clip, const ClipContentOptions& options, IPaxContentParser& document) {
  return Builder(clip, options, document).Build();
}

// Both separators count on every platform: /clips\a.mp4 gives a.mp4. A path without a separator
// comes back whole, and one that ends in a separator gives an empty string.
std::wstring FileNameOf(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"/\\");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}
