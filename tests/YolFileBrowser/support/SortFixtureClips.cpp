/*
 * Builds real clip records from plain specs and turns an ordered clip list back into a string of
 * names. MakeSortClip fills the record through its setter interfaces, then attaches the additional
 * and medical information made by two helpers. A setter that fails throws, so a test does not go
 * on with a half-filled clip.
 */
#include "SortFixtureClips.h"

#include <stdexcept>

#include "support/ClipInfoForwarder.h"

#include "common/clips/CClipAdditionalInfo.h"
#include "common/clips/CClipInfoEntry.h"
#include "common/clips/CClipMedicalInfo.h"

// The size is fixed at 25: with fewer entries the rest would be null member pointers, which
// MakeMedical would then call.
const std::array<MedicalTextSetter, 25> kMedicalTextSetters = {
    &IYolClipMedicalInfo::SetPatientID,
    &IYolClipMedicalInfo::SetPatientNameKana,
    &IYolClipMedicalInfo::SetPatientName,
    &IYolClipMedicalInfo::SetDepartment,
    &IYolClipMedicalInfo::SetOrderID,
    &IYolClipMedicalInfo::SetDiseaseName,
    &IYolClipMedicalInfo::SetSurgicalItem,
    &IYolClipMedicalInfo::SetSurgicalSite,
    &IYolClipMedicalInfo::SetOperativeProcedure,
    &IYolClipMedicalInfo::SetOperatingSurgeon1,
    &IYolClipMedicalInfo::SetOperatingSurgeon2,
    &IYolClipMedicalInfo::SetOperatingSurgeon3,
    &IYolClipMedicalInfo::SetOperatingSurgeon4,
    &IYolClipMedicalInfo::SetOperatingSurgeon5,
    &IYolClipMedicalInfo::SetAnesthesiologist1,
    &IYolClipMedicalInfo::SetAnesthesiologist2,
    &IYolClipMedicalInfo::SetAnesthesiologist3,
    &IYolClipMedicalInfo::SetAnesthesiologist4,
    &IYolClipMedicalInfo::SetAnesthesiologist5,
    &IYolClipMedicalInfo::SetOperationRoom,
    &IYolClipMedicalInfo::SetRemark1,
    &IYolClipMedicalInfo::SetRemark2,
    &IYolClipMedicalInfo::SetRemark3,
    &IYolClipMedicalInfo::SetRemark4,
    &IYolClipMedicalInfo::SetRemark5,
};

namespace {

using platform::ComPtr;

// Throws on failure codes only; S_FALSE passes.
void Check(HRESULT hr) {
  if (FAILED(hr)) throw std::runtime_error("clip fixture setter failed");
}

// Additional information whose single-thumbnail getter gives no text.
class NoSingleThumbnailInfo final : public CClipAdditionalInfo {
 public:
  // Null is a different case from an empty text, which a spec gets by setting singleThumbnail to
  // "".
  LPCWSTR GetSingleThumbnail() noexcept override { return nullptr; }
};

// An unset singleThumbnail selects the class whose getter gives null; the other fields are filled
// alike for both.
ComPtr<IYolClipAdditionalInfo> MakeAdditional(const SortClipSpec& spec) {
  ComPtr<IYolClipAdditionalInfo> info;
  if (spec.singleThumbnail) {
    Check(CreateClipAdditionalInfo(info.ReleaseAndGetAddressOf()));
    Check(info->SetSingleThumbnail(spec.singleThumbnail->c_str()));
  } else {
    info = ComPtr<IYolClipAdditionalInfo>(new NoSingleThumbnailInfo());
  }
  Check(info->SetMultipleThumbnail(spec.multipleThumbnail.c_str()));
  Check(info->SetLabel(spec.label));
  Check(info->SetSpecialLabel(spec.specialLabel));
  Check(info->SetComment(spec.comment.c_str()));
  if (spec.registerDate) Check(info->SetRegisterDate(&*spec.registerDate));
  const auto chapters = platform::QueryAs<IYolClipUserMovieChapterInfo>(info.Get());
  for (ULONG i = 0; i < spec.userChapters; ++i) Check(chapters->Add(L"still.jpg", 0, static_cast<LONG>(i)));
  return info;
}

ComPtr<IYolClipMedicalInfo> MakeMedical(const SortClipSpec& spec) {
  ComPtr<IYolClipMedicalInfo> medical;
  Check(CreateClipMedicalInfo(medical.ReleaseAndGetAddressOf()));
  // The one text goes into all 25 fields. medicalTexts is dereferenced unchecked, so the caller
  // must have tested that it is set.
  for (const MedicalTextSetter setter : kMedicalTextSetters) Check(((*medical).*setter)(spec.medicalTexts->c_str()));
  Check(medical->SetSex(spec.sex));
  if (spec.dateOfBirth) Check(medical->SetDateOfBirth(&*spec.dateOfBirth));
  return medical;
}

}  // namespace

ComPtr<IYolClipInfo> MakeSortClip(const SortClipSpec& spec) {
  ComPtr<IYolClipInfo> clip;
  Check(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()));
  const auto filler = platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get());
  const auto setter = platform::QueryAs<IYolClipInfoSetter>(clip.Get());
  Check(filler->SetTitle(spec.title.c_str()));
  Check(filler->SetProjectPath(spec.path.c_str()));
  Check(filler->SetDuration(spec.duration));
  if (spec.recordDate) Check(filler->SetRecordDate(&*spec.recordDate));
  // Each entry is the number of movies on the channel of its index: {2, 0, 1} adds two to channel
  // 0, none to channel 1 and one to channel 2.
  for (ULONG channel = 0; channel < spec.channelMovies.size(); ++channel)
    for (LONG i = 0; i < spec.channelMovies[channel]; ++i) Check(filler->AddChannelMovie(channel, L"movie.mp4", 1));
  // Stills may be fewer than chapters: with 3 chapters and 1 still, chapters 1 and 2 get an empty
  // path.
  for (ULONG i = 0; i < spec.chapters; ++i)
    Check(
        filler->AddChapter(static_cast<LONG>(i), i < spec.chapterStills.size() ? spec.chapterStills[i].c_str() : L""));
  GUID guid{};
  for (const std::wstring& preset : spec.presets) {
    // Raised before use, so a clip's presets get Data1 of 1, 2 and so on. The count restarts with
    // each clip, so presets at the same position in two clips share an id.
    ++guid.Data1;
    Check(setter->AddPreset(preset.c_str(), &guid));
  }
  Check(filler->SetFileSize(spec.fileSize));
  Check(setter->SetClipType(spec.clipType));
  for (const std::wstring& tag : spec.tags) Check(filler->AddTagText(0, tag.c_str()));
  // The forwarder alone answers IYolClipInfo and nothing else.
  if (spec.bare) return ComPtr<IYolClipInfo>(new ClipInfoForwarder<>(clip));
  // A bare clip has returned by now, so it gets neither companion and its medicalTexts are
  // ignored.
  Check(filler->SetAdditionalInfo(MakeAdditional(spec).Get()));
  if (spec.medicalTexts) Check(filler->SetMedicalInfo(MakeMedical(spec).Get()));
  return clip;
}

// Matches clips by identity, not content. made[i] must come from specs[i], and specs must be at
// least as long as made. With names A, B and C, a list holding made[2] and then made[0] gives
// "CA"; a clip not in made adds nothing.
std::wstring NamesOf(const ClipList& clips, const std::vector<SortClipSpec>& specs, const ClipList& made) {
  std::wstring names;
  for (const auto& clip : clips)
    for (std::size_t i = 0; i < made.size(); ++i)
      if (made[i] == clip) names += specs[i].name;
  return names;
}
