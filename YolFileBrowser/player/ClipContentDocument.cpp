/*
 * Copies a clip record into a content document through the parser's COM interfaces.
 * BuildClipContent runs a Builder for one call, which writes the content element, channels,
 * chapters and additional information in that order; chapters come after channels because they
 * hang on the first channel made and link to a movie only when one was written. Optional blocks
 * are found with QueryAs, and a block that is missing or cannot be created is left out. Nothing
 * here returns a status, so such gaps are not reported to the caller.
 */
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

// Works for a single Build call. It keeps references to the clip, the options and the document, so
// all three must outlive it; a second Build would add the channels and chapters again.
class Builder {
 public:
  Builder(IYolClipInfo& clip, const ClipContentOptions& options, IPaxContentParser& document)
      : clip_(clip), options_(options), document_(document) {}

  void Build() {
    WriteContent();
    WriteChannels();
    WriteChapters();
    WriteAdditionalInfo();
  }

 private:
  // A null path becomes an empty string. Without fullPath, D:\clips\a.mp4 is stored as a.mp4.
  std::wstring StoredPath(LPCWSTR path) const {
    const std::wstring text = path ? path : L"";
    return options_.fullPath ? text : FileNameOf(text);
  }

  void WriteContent() {
    ComPtr<IHdpContent> content;
    if (FAILED(document_.GetContent(content.ReleaseAndGetAddressOf()))) return;
    content->SetName(clip_.GetTitle());
    SYSTEMTIME recorded{};
    // The one record date serves as both start and end; when the clip cannot give it, both stay
    // unset.
    if (SUCCEEDED(clip_.GetRecordDate(&recorded))) {
      content->SetStartTime(&recorded);
      content->SetEndTime(&recorded);
    }
    content->SetUnitName(kUnitName);
    content->SetCreatorName(kCreatorName);
    content->SetCreatorVersion(kCreatorVersion);
  }

  // Returns null when the channel cannot be created or added. The credentials go in only when a
  // user name is set and the channel offers IHdpChannel3; a password without a user name is not
  // written.
  ComPtr<IHdpChannel> AddChannel() {
    ComPtr<IHdpChannel> channel;
    if (FAILED(document_.CreateChannel(channel.ReleaseAndGetAddressOf())) ||
        FAILED(document_.AddChannel(channel.Get())))
      return nullptr;
    if (!options_.userName.empty()) {
      if (auto shared = QueryAs<IHdpChannel3>(channel.Get())) {
        shared->SetUserName(options_.userName.c_str());
        shared->SetPassword(options_.password.c_str());
      }
    }
    // Kept for WriteChapters. A channel that failed above does not get this far, so this is the
    // first one that really joined the document.
    if (!firstChannel_) firstChannel_ = channel;
    return channel;
  }

  // Puts all paths into one movie, one item per file, so three files give one movie with three
  // items. An item that fails is skipped and the others still go in.
  void AddMovie(IHdpChannel& channel, const std::vector<LPCWSTR>& paths) {
    ComPtr<IHdpMovie> movie;
    if (FAILED(channel.CreateMovie(movie.ReleaseAndGetAddressOf()))) return;
    for (LPCWSTR path : paths) {
      ComPtr<IHdpMovieItem> item;
      if (FAILED(movie->CreateMovieItem(item.ReleaseAndGetAddressOf()))) continue;
      item->SetMovieFile(StoredPath(path).c_str());
      // Set as soon as one item is accepted in any channel; WriteChapters reads it to decide on
      // movie links.
      if (SUCCEEDED(movie->AddMovieItem(item.Get()))) moviesWritten_ = true;
    }
    channel.AddMovie(movie.Get());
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

  // Each chapter becomes a mark with one item, built from the inside out: link into item, item
  // into mark, mark into channel. If the mark or its item cannot be created, only that chapter is
  // dropped.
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
      if (still && *still) item->SetMarkFile(StoredPath(still).c_str());
      // A chapter's time is stored only in the movie link, so without movies the mark carries at
      // most its still.
      if (moviesWritten_) {
        ComPtr<IHdpLinkedMovie> link;
        if (SUCCEEDED(item->CreateLinkedMovie(link.ReleaseAndGetAddressOf()))) {
          // The id and index are the same for every chapter; only the time offset tells the links
          // apart.
          link->SetIdAndIndex(1, -1);
          link->SetTimeOffset(time);
          item->AddLinkedMovie(link.Get());
        }
      }
      mark->AddMarkItem(item.Get());
      firstChannel_->AddMark(mark.Get());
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
    // Leaving here keeps an empty comment from creating a common-info block.
    if (!text || !*text) return;
    ComPtr<IHdpCommonInfo> common;
    if (FAILED(additional.CreateCommonInfo(common.ReleaseAndGetAddressOf()))) return;
    const auto comments = QueryAs<IHdpCommonInfo2>(common.Get());
    ComPtr<IHdpCommentInfo> comment;
    if (!comments || FAILED(comments->CreateCommentInfo(comment.ReleaseAndGetAddressOf()))) return;
    comment->SetComment(text);
    comments->AddCommentInfo(comment.Get());
    // Attached last, so a failure above leaves no half-filled block in the document.
    additional.SetCommonInfo(common.Get());
  }

  void WriteMedical(IHdpAdditionalInfo& additional) {
    const auto source = QueryAs<IYolClipMedicalInfo>(&clip_);
    ComPtr<IHdpMedicalInfo> medical;
    if (!source || FAILED(additional.CreateMedicalInfo(medical.ReleaseAndGetAddressOf()))) return;
    IYolClipMedicalInfo& from = *source.Get();
    medical->SetPatientID(from.GetPatientID());
    medical->SetPatientNameKana(from.GetPatientNameKana());
    medical->SetPatientName(from.GetPatientName());
    const LONG sex = from.GetSex();
    // Values from 1 to 3 pass through; anything else, such as -1 or 4, is written as 0.
    const LONG writtenSex = sex >= 1 && sex <= 3 ? sex : 0;
    medical->SetSex(&writtenSex);
    SYSTEMTIME birth{};
    if (SUCCEEDED(from.GetDateOfBirth(&birth))) medical->SetDateOfBirth(&birth);
    medical->SetDepartment(from.GetDepartment());
    medical->SetOrderID(from.GetOrderID());
    medical->SetDiseaseName(from.GetDiseaseName());
    medical->SetSurgicalItem(from.GetSurgicalItem());
    medical->SetSurgicalSite(from.GetSurgicalSite());
    medical->SetOperativeProcedure(from.GetOperativeProcedure());
    // All five pointers are fetched before the first is added, so the clip must keep the earlier
    // strings valid while the later getters run. Empty slots are passed on as well, in slot order.
    for (LPCWSTR surgeon : {from.GetOperatingSurgeon1(), from.GetOperatingSurgeon2(), from.GetOperatingSurgeon3(),
                            from.GetOperatingSurgeon4(), from.GetOperatingSurgeon5()})
      medical->AddOperatingSurgeon(surgeon);
    for (LPCWSTR anaesthesiologist :
         {from.GetAnesthesiologist1(), from.GetAnesthesiologist2(), from.GetAnesthesiologist3(),
          from.GetAnesthesiologist4(), from.GetAnesthesiologist5()})
      medical->AddAnesthesiologist(anaesthesiologist);
    medical->SetOperationRoom(from.GetOperationRoom());
    // The index counts slots, not filled remarks: when remark 2 is empty, remark 3 is still
    // written with index 3.
    LONG index = 1;
    for (LPCWSTR remark :
         {from.GetRemark1(), from.GetRemark2(), from.GetRemark3(), from.GetRemark4(), from.GetRemark5()})
      medical->AddRemark(index++, L"", remark);
    additional.SetMedicalInfo(medical.Get());
  }

  // Needs DICOM data on the clip and IHdpAdditionalInfo3 on the document side; without either, no
  // block is made. The block is attached at the end, once its steps and fields are in.
  void WriteDicom(IHdpAdditionalInfo& additional) {
    const auto source = QueryAs<IYolClipDicomInfo>(&clip_);
    const auto dicomHolder = QueryAs<IHdpAdditionalInfo3>(&additional);
    ComPtr<IHdpDicomInfo> dicom;
    if (!source || !dicomHolder || FAILED(dicomHolder->CreateDicomInfo(dicom.ReleaseAndGetAddressOf()))) return;
    IYolClipDicomInfo& from = *source.Get();
    for (LONG i = 0; i < from.GetScheduledProcedureStepSequenceCount(); ++i) {
      ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
      ComPtr<IHdpDicomScheduledProcedureStepSequence> written;
      // A step that cannot be read or created is skipped, so the document may hold fewer steps
      // than the clip.
      if (FAILED(from.GetScheduledProcedureStepSequence(i, step.ReleaseAndGetAddressOf())) ||
          FAILED(dicom->CreateScheduledProcedureStepSequence(written.ReleaseAndGetAddressOf())))
        continue;
      written->SetScheduledStationAETitle(step->GetScheduledStationAETitle());
      written->SetScheduledProcedureStepStartDate(step->GetScheduledProcedureStepStartDate());
      written->SetScheduledProcedureStepStartTime(step->GetScheduledProcedureStepStartTime());
      written->SetModality(step->GetModality());
      written->SetScheduledPerformingPhysicianName(step->GetScheduledPerformingPhysicianName());
      written->SetScheduledProcedureStepDescription(step->GetScheduledProcedureStepDescription());
      written->SetScheduledStationName(step->GetScheduledStationName());
      written->SetScheduledProcedureStepLocation(step->GetScheduledProcedureStepLocation());
      written->SetScheduledProcedureStepID(step->GetScheduledProcedureStepID());
      dicom->AddScheduledProcedureStepSequence(written.Get());
    }
    dicom->SetRequestedProcedureID(from.GetRequestedProcedureID());
    dicom->SetRequestedProcedureDescription(from.GetRequestedProcedureDescription());
    dicom->SetStudyInstanceUID(from.GetStudyInstanceUID());
    dicom->SetAccessionNumber(from.GetAccessionNumber());
    dicom->SetRequestingPhysician(from.GetRequestingPhysician());
    dicom->SetReferringPhysicianName(from.GetReferringPhysicianName());
    // The patient fields here come from the DICOM record, not from the medical block, so the two
    // may differ.
    dicom->SetPatientName(from.GetPatientName());
    dicom->SetPatientID(from.GetPatientID());
    dicom->SetPatientBirthDate(from.GetPatientBirthDate());
    dicom->SetPatientSex(from.GetPatientSex());
    dicom->SetPatientWeight(from.GetPatientWeight());
    dicom->SetPatientState(from.GetPatientState());
    dicom->SetPregnancyStatus(from.GetPregnancyStatus());
    dicom->SetMedicalAlerts(from.GetMedicalAlerts());
    dicom->SetAllergies(from.GetAllergies());
    dicom->SetSpecialNeeds(from.GetSpecialNeeds());
    dicomHolder->SetDicomInfo(dicom.Get());
  }

  IYolClipInfo& clip_;
  const ClipContentOptions& options_;
  IPaxContentParser& document_;
  // Null until a channel has been added; while it is null, WriteChapters has nowhere to put marks
  // and returns at once.
  ComPtr<IHdpChannel> firstChannel_;
  bool moviesWritten_ = false;
};

}  // namespace

void BuildClipContent(IYolClipInfo& clip, const ClipContentOptions& options, IPaxContentParser& document) {
  Builder(clip, options, document).Build();
}

// Both separators count on every platform: /clips\a.mp4 gives a.mp4. A path without a separator
// comes back whole, and one that ends in a separator gives an empty string.
std::wstring FileNameOf(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"/\\");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}
