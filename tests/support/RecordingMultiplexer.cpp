#include "support/RecordingMultiplexer.h"

#include <algorithm>

#include "platform/text/Format.h"

namespace {

// Unit times are divided by this to get seconds: 54000000 ticks are 2 seconds.
constexpr INT64 kTicksPerSecond = 27000000;

}  // namespace

platform::ComPtr<RecordingMultiplexer> RecordingMultiplexer::Create() { return Create(Faces()); }

platform::ComPtr<RecordingMultiplexer> RecordingMultiplexer::Create(Faces faces) {
  return platform::ComPtr(new RecordingMultiplexer(faces));
}

void* RecordingMultiplexer::FindInterface(REFIID iid) noexcept {
  if (iid == IID_ITeskMultiplexer3 && !faces_.pictureTypes) return nullptr;
  if (iid == IID_ITeskMultiplexer4 && !faces_.closeWithProgress) return nullptr;
  return ComObject::FindInterface(iid);
}

HRESULT RecordingMultiplexer::Open(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) noexcept {
  std::lock_guard held(lock_);
  calls_.push_back("Open");
  return OpenLocked(video, audio);
}

// The caller must hold lock_. Shared by Open and ResetForSplit, it keeps the encoders, restarts
// the byte count and adds a path.
HRESULT RecordingMultiplexer::OpenLocked(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) {
  video_ = platform::ComPtr<ITeskVideoEncoder>(video);
  audio_ = platform::ComPtr<ITeskAudioEncoder>(audio);
  bytes_ = 0;
  // The number is the count of paths before this one is added: the first output is out.bin, the
  // second out-0001.bin, the third out-0002.bin.
  paths_.push_back(paths_.empty() ? L"out.bin"
                                  : platform::FormatWide(L"out-%04d.bin", static_cast<INT>(paths_.size())));
  return S_OK;
}

HRESULT RecordingMultiplexer::SetVideoEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept {
  if (index != 0) return S_FALSE;
  return Push({Kind::Video, index, time, time, TeskPicture_Unknown, {}}, data, length);
}

HRESULT RecordingMultiplexer::SetVideoEsBuffer(INT index, INT64 presentationTime, INT64 decodeTime, INT pictureType,
                                               const BYTE* data, UINT length) noexcept {
  if (index != 0) return S_FALSE;
  return Push({Kind::Video, index, presentationTime, decodeTime, pictureType, {}}, data, length);
}

HRESULT RecordingMultiplexer::SetAudioEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept {
  return Push({Kind::Audio, index, time, time, TeskPicture_Unknown, {}}, data, length);
}

// Copies the bytes, since the buffer belongs to the caller. The unit is recorded even when the
// preset answer is a failure, so tests can see what was pushed after an error. Null data gives a
// unit without bytes, though length still counts towards the size.
HRESULT RecordingMultiplexer::Push(Unit unit, const BYTE* data, UINT length) {
  if (data) unit.data.assign(data, data + length);
  std::lock_guard held(lock_);
  units_.push_back(std::move(unit));
  bytes_ += length;
  return pushAnswer_;
}

HRESULT RecordingMultiplexer::Close() noexcept {
  std::lock_guard held(lock_);
  calls_.push_back("Close");
  return closeAnswer_;
}

HRESULT RecordingMultiplexer::Abandon() noexcept {
  std::lock_guard held(lock_);
  calls_.push_back("Abandon");
  return S_OK;
}

HRESULT RecordingMultiplexer::CloseWithProgress(INT abort, TeskCloseProgressCallback callback, void* context) noexcept {
  if (callback) callback(1, 1000, 0, context);
  std::lock_guard held(lock_);
  calls_.push_back("CloseWithProgress(" + std::to_string(abort) + ")");
  return closeAnswer_;
}

HRESULT RecordingMultiplexer::GetWorkFolderPath(const wchar_t** path) noexcept {
  std::lock_guard held(lock_);
  if (!path) return E_POINTER;
  *path = workFolder_.empty() ? nullptr : workFolder_.c_str();
  return workFolder_.empty() ? S_FALSE : S_OK;
}

void RecordingMultiplexer::AnswerCloseWith(HRESULT result) {
  std::lock_guard held(lock_);
  closeAnswer_ = result;
}

void RecordingMultiplexer::SetWorkFolder(std::wstring folder) {
  std::lock_guard held(lock_);
  workFolder_ = std::move(folder);
}

HRESULT RecordingMultiplexer::ResetForSplit() noexcept {
  std::lock_guard held(lock_);
  calls_.push_back("ResetForSplit");
  return OpenLocked(video_.Get(), audio_.Get());
}

HRESULT RecordingMultiplexer::GetMuxErrorStatus() noexcept {
  std::lock_guard held(lock_);
  return errorStatus_;
}

INT64 RecordingMultiplexer::GetCurrentOutputFileSize() noexcept {
  std::lock_guard held(lock_);
  return bytes_;
}

UINT RecordingMultiplexer::GetCurrentOutputDurationSec() noexcept {
  std::lock_guard held(lock_);
  INT64 longest = 0;
  for (Kind kind : {Kind::Video, Kind::Audio}) {
    const auto first = std::find_if(units_.begin(), units_.end(), [kind](const Unit& u) { return u.kind == kind; });
    const auto last = std::find_if(units_.rbegin(), units_.rend(), [kind](const Unit& u) { return u.kind == kind; });
    if (first != units_.end() && last->time >= first->time)
      longest = std::max(longest, (last->time - first->time) / kTicksPerSecond);
  }
  return static_cast<UINT>(longest);
}

HRESULT RecordingMultiplexer::GetCurrentOutputFilePath(const wchar_t** path) noexcept {
  std::lock_guard held(lock_);
  if (!path) return E_POINTER;
  *path = paths_.empty() ? nullptr : paths_.back().c_str();
  return paths_.empty() ? E_FAIL : S_OK;
}

INT64 RecordingMultiplexer::GetResultOutputFileCount() noexcept {
  std::lock_guard held(lock_);
  return static_cast<INT64>(paths_.size());
}

HRESULT RecordingMultiplexer::GetResultOutputFilePath(INT index, const wchar_t** path) noexcept {
  std::lock_guard held(lock_);
  if (!path) return E_POINTER;
  if (index < 0 || static_cast<std::size_t>(index) >= paths_.size()) return E_INVALIDARG;
  *path = paths_[static_cast<std::size_t>(index)].c_str();
  return S_OK;
}

// Affects later pushes only; units are still recorded.
void RecordingMultiplexer::AnswerPushesWith(HRESULT result) {
  std::lock_guard held(lock_);
  pushAnswer_ = result;
}

void RecordingMultiplexer::SetErrorStatus(HRESULT status) {
  std::lock_guard held(lock_);
  errorStatus_ = status;
}

// Returns a copy, so a test can walk through it while more units arrive.
std::vector<RecordingMultiplexer::Unit> RecordingMultiplexer::Units() const {
  std::lock_guard held(lock_);
  return units_;
}

std::vector<std::string> RecordingMultiplexer::Calls() const {
  std::lock_guard held(lock_);
  return calls_;
}

// Hands out the pointer without adding a reference; the recorder's own reference lasts until
// another Open replaces it.
ITeskVideoEncoder* RecordingMultiplexer::OpenedVideo() const {
  std::lock_guard held(lock_);
  return video_.Get();
}

ITeskAudioEncoder* RecordingMultiplexer::OpenedAudio() const {
  std::lock_guard held(lock_);
  return audio_.Get();
}
