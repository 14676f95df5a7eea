/*
 * Holds one encoder preset as a COM object that owns its data. Create takes over the post action
 * enumerator and runs Fill, which copies the caller's fields into members and repoints the one
 * text pointer inside an MP4 record. After that the getters hand out pointers into those members,
 * so they stay valid only as long as the preset does. Optional parts are kept as empty optionals
 * and reported by the result code, and FindInterface hides two interfaces when the data behind
 * them is absent.
 */
#include "TeskDBJobRegister/encodersetting/CDBEncoderSetting.h"

#include <algorithm>

#include "RovaFileReader.h"
#include "platform/com/Boundary.h"

namespace {

// An empty list has no null record and passes.
template <typename Record>
bool HasNullRecord(const std::vector<std::shared_ptr<Record>>& list) {
  return std::ranges::any_of(list, [](const std::shared_ptr<Record>& record) { return !record; });
}

// Turns the nullable pointers of Fields into values the preset owns, so the caller's records may
// end after Create.
template <typename Record>
std::optional<Record> CopyOptional(const Record* record) {
  if (!record) return std::nullopt;
  return *record;
}

// Index taken as signed and compared as unsigned, so a negative one is out.
template <typename Record>
HRESULT GetListed(const std::vector<std::shared_ptr<Record>>& list, INT index, Record** out) {
  // With three entries, 0 to 2 pass and 3 fails. An index of -1 becomes 4294967295 as unsigned and
  // fails the same test, as does any index into an empty list.
  if (!out || static_cast<std::size_t>(static_cast<UINT>(index)) >= list.size()) return E_INVALIDARG;
  *out = list[static_cast<std::size_t>(index)].get();
  return S_OK;
}

// The held record, or null and E_FAIL.
template <typename Record>
HRESULT GetOptional(std::optional<Record>& held, Record** out) {
  // Only a null out leaves nothing written; for an absent record the caller's pointer is set to
  // null before E_FAIL is returned.
  if (!out) return E_INVALIDARG;
  *out = held ? &*held : nullptr;
  return held ? S_OK : E_FAIL;
}

}  // namespace

HRESULT CDBEncoderSetting::Create(const Fields& fields, ITeskDBPostActionSettingEnumerator* postActions,
                                  ITeskDBEncoderSetting** out) {
  // Adopted before anything can fail: the caller gives up its reference by calling, so the early
  // return below must release it too.
  const auto given = platform::ComPtr<ITeskDBPostActionSettingEnumerator>::Adopt(postActions);
  if (!out) return E_INVALIDARG;
  return platform::CreateComObject<CDBEncoderSetting>(
      out, [&](CDBEncoderSetting& preset) { return preset.Fill(fields, given); });
}

HRESULT CDBEncoderSetting::Fill(const Fields& fields,
                                const platform::ComPtr<ITeskDBPostActionSettingEnumerator>& postActions) {
  // Checked before anything is stored, so that a successful GetListed never hands out a null
  // record.
  if (HasNullRecord(fields.watermarks) || HasNullRecord(fields.thumbnails) || HasNullRecord(fields.imageProcesses) ||
      HasNullRecord(fields.imageManipulators))
    return E_INVALIDARG;
  table_ = fields.table;
  id_ = fields.id;
  name_ = fields.name;
  comment_ = fields.comment;
  displayPriority_ = fields.displayPriority;
  containerText_ = fields.containerText;
  fileNameTemplate_ = fields.fileNameTemplate;
  // Copies the lists but not the records: the shared pointers keep each record alive together with
  // any other holder.
  watermarks_ = fields.watermarks;
  thumbnails_ = fields.thumbnails;
  imageProcesses_ = fields.imageProcesses;
  imageManipulators_ = fields.imageManipulators;
  postActions_ = postActions;
  burnInTimecodes_ = CopyOptional(fields.burnInTimecodes);

  // Decided by the table, not by the codes. The other tables choose the record type to copy from
  // the code alone.
  if (table_ == TeskEncoderTable_DvdIso) {
    const HRESULT hr = KeepDvdIsoRecords(fields);
    if (FAILED(hr)) return hr;
  } else {
    video_ = KeepVideoEncodeParam(fields.videoCode, fields.videoParam);
    audio_ = KeepAudioEncodeParam(fields.audioCode, fields.audioParam);
    container_ = KeepContainerParam(fields.containerCode, fields.containerParam);
    // Must come after the container record has been copied, since it changes the pointer inside
    // the preset's own copy.
    KeepWorkFolder();
  }
  // Each of these stays empty if the caller gave no record, which the getters later report as
  // E_FAIL, or as a missing interface for level and channel mapping.
  videoFormat_ = CopyOptional(fields.videoFormat);
  audioFormat_ = CopyOptional(fields.audioFormat);
  audioLevel_ = CopyOptional(fields.audioLevel);
  audioChannelMapping_ = CopyOptional(fields.audioChannelMapping);
  audioFade_ = CopyOptional(fields.audioFade);
  audioLevelControl_ = CopyOptional(fields.audioLevelControl);
  fileDest_ = CopyOptional(fields.fileDest);

  // Relies on fileDest_ having been copied above. Without a destination record a dummy preset
  // can't be made.
  if (table_ == TeskEncoderTable_DummyEncoder) {
    // A dummy preset only tells where its job's files go.
    if (!fileDest_) return E_FAIL;
    // With no_file_copy set, no folder is needed and no file is produced. Otherwise a nonempty
    // folder only removes the need to ask for one, and an empty folder leaves both members at
    // their initial values.
    if (fileDest_->no_file_copy) {
      destinationFolderRequired_ = 0;
      outputFileProduced_ = 0;
    } else if (fileDest_->file_dest_folder[0]) {
      destinationFolderRequired_ = 0;
    }
  }
  return S_OK;
}

// A disc image preset keeps its own records whatever its codes say.
HRESULT CDBEncoderSetting::KeepDvdIsoRecords(const Fields& fields) {
  // All three are required because they are copied as fixed types next, without looking at the
  // codes.
  if (!fields.videoParam || !fields.audioParam || !fields.containerParam) return E_INVALIDARG;
  video_ = {fields.videoCode, CopyEncodeParam<DvdIsoVideoParam>(fields.videoParam)};
  audio_ = {fields.audioCode, CopyEncodeParam<DvdIsoAudioParam>(fields.audioParam)};
  container_ = {fields.containerCode, CopyEncodeParam<DvdIsoContainerParam>(fields.containerParam)};
  return S_OK;
}

// The MP4 record's work folder points to the preset's own copy of the text
// (empty for none), so that it stays valid for the preset's life whatever
// became of the caller's text.
void CDBEncoderSetting::KeepWorkFolder() {
  // Only an MP4 record has this pointer; the cast below depends on the code matching the record
  // that was kept.
  if (container_.code != static_cast<INT>(RovaContainer_Mp4) || !container_.record) return;
  auto* mp4 = static_cast<TeskMp4ContainerParam*>(container_.record.get());
  // Still reads the caller's text here, because copying the record copied only the pointer. The
  // caller's string therefore has to be valid while Fill runs.
  workFolder_ = mp4->pWorkFolderPath ? mp4->pWorkFolderPath : L"";
  // From here on workFolder_ must not be changed without setting this pointer again, as a new
  // assignment can move the characters.
  mp4->pWorkFolderPath = workFolder_.c_str();
}

// A client can tell from a failed query that a preset has no audio level or channel mapping. Both
// members are set by Fill and not reassigned here, so the answer stays the same for the life of
// the object, as COM expects.
void* CDBEncoderSetting::FindInterface(REFIID iid) noexcept {
  if (iid == IID_ITeskDBEncoderSetting2 && !audioLevel_) return nullptr;
  if (iid == IID_ITeskDBEncoderSetting4 && !audioChannelMapping_) return nullptr;
  return ServerObject::FindInterface(iid);
}

HRESULT CDBEncoderSetting::GetEncoderTable(INT* table, INT* id) noexcept {
  if (!table || !id) return E_INVALIDARG;
  *table = table_;
  *id = id_;
  return S_OK;
}

// The text belongs to the preset; the caller must neither free it nor use it after releasing the
// preset.
HRESULT CDBEncoderSetting::GetName(LPCWSTR* name) noexcept {
  if (!name) return E_INVALIDARG;
  *name = name_.c_str();
  return S_OK;
}

HRESULT CDBEncoderSetting::GetComment(LPCWSTR* comment) noexcept {
  if (!comment) return E_INVALIDARG;
  *comment = comment_.c_str();
  return S_OK;
}

HRESULT CDBEncoderSetting::GetDisplayPriority(INT* priority) noexcept {
  if (!priority) return E_INVALIDARG;
  *priority = displayPriority_;
  return S_OK;
}

// The code is written even when there is no record, so a caller that gets E_FAIL can still see
// which format was named.
HRESULT CDBEncoderSetting::GetVideoEncodeParam(INT* code, void** record) noexcept {
  if (!code || !record) return E_INVALIDARG;
  *code = video_.code;
  *record = video_.record.get();
  return *record ? S_OK : E_FAIL;
}

// The function-level try turns an exception into a result code; leaving a noexcept function by
// exception would end the process.
HRESULT CDBEncoderSetting::GetVideoFormat(_TeskEncodeVideoFormatInfo** record) noexcept try {
  return GetOptional(videoFormat_, record);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// A preset without an audio record answers S_FALSE, as database presets
// always have; preset files answer E_FAIL (PresetAudioRecord hides both).
HRESULT CDBEncoderSetting::GetAudioEncodeParam(INT* code, void** record) noexcept {
  // PCM presets from the AVI tables pass a null audio record, so for them the code is the whole
  // answer.
  if (!code || !record) return E_INVALIDARG;
  *code = audio_.code;
  *record = audio_.record.get();
  return *record ? S_OK : S_FALSE;
}

HRESULT CDBEncoderSetting::GetAudioFormat(_TeskEncodeAudioFormatInfo** record) noexcept try {
  return GetOptional(audioFormat_, record);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The extension text and the code are filled in even if the record is missing and the result is
// E_FAIL.
HRESULT CDBEncoderSetting::GetContainerParam(INT* code, void** record, LPCWSTR* fileExt) noexcept {
  if (!code || !record || !fileExt) return E_INVALIDARG;
  *code = container_.code;
  *fileExt = containerText_.c_str();
  *record = container_.record.get();
  return *record ? S_OK : E_FAIL;
}

HRESULT CDBEncoderSetting::GetAudioLevel(INT** dBx10) noexcept try {
  return GetOptional(audioLevel_, dBx10);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDBEncoderSetting::GetFileDestination(_TeskEncodeFileDestInfo** record) noexcept try {
  return GetOptional(fileDest_, record);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Reached through the interface that FindInterface withholds when no mapping is held, but still
// answers E_FAIL by itself in that case.
HRESULT CDBEncoderSetting::GetAudioChannelMapping(_TeskEncodeAudioChannelMappingInfo** record) noexcept try {
  return GetOptional(audioChannelMapping_, record);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Callers can list the entries by counting up from 0 until E_INVALIDARG, which marks the end of
// the list.
HRESULT CDBEncoderSetting::GetWatermark(INT index, _TeskEncodeWatermarkInfo** record) noexcept try {
  return GetListed(watermarks_, index, record);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDBEncoderSetting::GetThumbnail(INT index, _TeskEncodeThumbnailInfo** record) noexcept try {
  return GetListed(thumbnails_, index, record);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDBEncoderSetting::GetAudioFade(_TeskEncodeAudioFadeInfo** record) noexcept try {
  return GetOptional(audioFade_, record);
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CDBEncoderSetting::IsDestinationFolderRequired() noexcept {
  // Looks at the held destination on each call, for every table. Fill sets the member to 0 just
  // for dummy presets, so other presets with a folder depend on this test.
  if (fileDest_ && fileDest_->file_dest_folder[0]) return 0;
  return destinationFolderRequired_;
}

HRESULT CDBEncoderSetting::GetPostActionEnumerator(ITeskDBPostActionSettingEnumerator** postActions) noexcept {
  if (!postActions) return E_INVALIDARG;
  // Having no enumerator is reported as E_NOINTERFACE, unlike the E_FAIL of the optional records.
  if (!postActions_) return E_NOINTERFACE;
  postActions_.CopyTo(postActions);
  return S_OK;
}

HRESULT CDBEncoderSetting::GetImageProcess(INT index, _TeskEncodeImageProcessInfo** record) noexcept try {
  return GetListed(imageProcesses_, index, record);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDBEncoderSetting::GetImageManipulator(INT index, _TeskEncodeImageManipulatorInfo** record) noexcept try {
  return GetListed(imageManipulators_, index, record);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Copies the record into the caller's memory instead of handing out a pointer, so the result
// outlives the preset. On failure the caller's record is left untouched.
HRESULT CDBEncoderSetting::GetBurnInTimecodes(_TeskEncodeBurnInTimecodesInfo* record) noexcept {
  if (!record) return E_INVALIDARG;
  if (!burnInTimecodes_) return E_FAIL;
  *record = *burnInTimecodes_;
  return S_OK;
}

HRESULT CDBEncoderSetting::GetAudioLevelControl(_TeskEncodeAudioLevelControlInfo** record) noexcept try {
  return GetOptional(audioLevelControl_, record);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// A preset without a template gives an empty text and S_OK, so callers have to test the text and
// not the result.
HRESULT CDBEncoderSetting::GetFileNameTemplate(LPCWSTR* text) noexcept {
  if (!text) return E_INVALIDARG;
  *text = fileNameTemplate_.c_str();
  return S_OK;
}
