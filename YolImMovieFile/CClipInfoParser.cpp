/*
 * Builds and serves the record of one movie file. Init takes the duration and kind from an opened
 * reader if the parse succeeded, then the title, size and record date from the file system, and
 * last makes the additional info object that carries the validity mark. That order matters, since
 * the record date is worked out from the duration. Afterwards the contract methods hand out the
 * stored fields or overwrite them.
 */
#include "YolImMovieFile/CClipInfoParser.h"

#include <sys/stat.h>

#include <filesystem>

#include "RovaVideoInfo.h"
#include "YolImMovieFile/MovieRecordTimes.h"
#include "common/clips/CClipAdditionalInfo.h"
#include "common/log/UrlForLog.h"
#include "common/time/LocalTimeNow.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"

CClipInfoParser::CClipInfoParser(const MovieClipOrigin& origin)
    : importerName_(origin.importerName), importerId_(origin.importerId), owner_(origin.owner), log_(origin.log) {
  presets_.Add(origin.presetName.c_str(), origin.presetId);
}

// A reader is consulted only together with kMovieParsed; otherwise the duration stays 0 and the
// kind stays video. A reader failure fails the whole record, while a failing stat or a missing
// additional info object does not.
HRESULT CClipInfoParser::Init(const std::wstring& path, IRovaFileReader* reader, LONG status, DWORD checkSum) {
  path_ = path;
  checkSum_ = checkSum;
  if (reader && status == kMovieParsed) {
    const HRESULT hr = ReadFromReader(reader);
    if (FAILED(hr)) return hr;
  }
  ReadFromFile();
  MakeAdditionalInfo(status);
  return S_OK;
}

HRESULT CClipInfoParser::ReadFromReader(IRovaFileReader* reader) {
  INT frames = 0;
  if (FAILED(reader->GetTotalFrames(&frames))) return E_FAIL;
  platform::ComPtr<IRovaVideoInfo> video;
  if (FAILED(reader->GetVideoInfo(video.ReleaseAndGetAddressOf())) || !video) return E_FAIL;
  if (const std::optional<LONG> seconds = DurationSeconds(frames, video->GetFrameRate())) {
    duration_ = *seconds;
  } else {
    log_.Warn(L"[%s] movie states no frame rate, duration left 0 : %s", importerName_.c_str(),
              PathForLog(path_.c_str()).c_str());
  }
  RovaStreamFormat format{};
  const HRESULT hr = reader->GetStreamFormat(&format);
  if (FAILED(hr)) return hr;
  // Bit 0x1000 alone decides the kind: 0x1001 gives a still image, 0x0001 a video.
  // CMovieClipInfoParser::Init relies on this choice for its chapter.
  clipType_ = (format.video & 0x1000) != 0 ? kClipTypeStillImage : kClipTypeVideo;
  return S_OK;
}

void CClipInfoParser::ReadFromFile() {
  const std::filesystem::path file = platform::PathFromWide(path_);
  // The title is set before stat, so a file that can't be examined still has one. Only the last
  // extension goes: "trip.day1.mp4" becomes "trip.day1".
  title_ = platform::Utf8ToWide(file.stem().native());
  struct stat status {};
  // Leaves the size at -1, which the check reads as unknown, and the record date empty.
  if (stat(file.c_str(), &status) != 0) return;
  fileSize_ = static_cast<LONGLONG>(status.st_size);
  recordDate_ = RecordDateOf(status.st_mtim.tv_sec, duration_);
  if (!recordDate_)
    log_.Warn(L"[%s] last write time before 1970, no record date : %s", importerName_.c_str(),
              PathForLog(path_.c_str()).c_str());
}

void CClipInfoParser::MakeAdditionalInfo(LONG status) {
  // Without this object QueryInterface answers E_NOINTERFACE for its interfaces, and the
  // importer's ClipValidOf then counts the clip as valid.
  if (FAILED(CreateClipAdditionalInfo(additional_.ReleaseAndGetAddressOf()))) return;
  const SYSTEMTIME now = LocalTimeNow();
  (void)additional_->SetRegisterDate(&now);  // a date is given
  additional_->SetClipValid(status);
  if (status == kMovieNotParsed) additional_->SetHideFlag(1);
}

HRESULT CClipInfoParser::QueryInterface(REFIID iid, void** out) noexcept {
  if (!out) return E_POINTER;
  // These interfaces are answered by a held object, not by the record itself. The pointer is
  // cleared first so that an absent holder leaves null behind.
  const auto passOn = [&](IUnknown* holder) noexcept {
    *out = nullptr;
    return holder ? holder->QueryInterface(iid, out) : E_NOINTERFACE;
  };
  if (iid == IID_IJovLogWriter) return passOn(log_.Get());
  if (iid == IID_IYolClipAdditionalInfo || iid == IID_IYolClipUserMovieChapterInfo ||
      iid == IID_IYolClipUserMovieInOutInfo || iid == IID_IYolClipSceneMovieChapterInfo)
    return passOn(additional_.Get());
  const HRESULT hr = ComObject::QueryInterface(iid, out);
  if (FAILED(hr)) *out = nullptr;
  return hr;
}

HRESULT CClipInfoParser::GetRecordDate(SYSTEMTIME* date) noexcept {
  if (!recordDate_) return E_FAIL;
  return platform::WriteOut(date, *recordDate_);
}

LONG CClipInfoParser::GetChapter(ULONG index, LPCWSTR* stillPath) noexcept {
  // -1 marks an index out of range, because 0 is a real chapter time; stillPath is then left
  // untouched.
  if (index >= chapters_.size()) return -1;
  const Chapter& chapter = *chapters_[index];
  if (stillPath) *stillPath = chapter.path.empty() ? nullptr : chapter.path.c_str();
  return chapter.time;
}

HRESULT CClipInfoParser::ClearPresets() noexcept {
  presets_.Clear();
  return S_OK;
}

HRESULT CClipInfoParser::AddPreset(LPCWSTR name, const GUID* id) noexcept {
  if (!id) return E_POINTER;
  return platform::GuardResult([&] {
    presets_.Add(name, *id);
    return S_OK;
  });
}

HRESULT CClipInfoParser::SetTitle(LPCWSTR title) noexcept {
  return platform::GuardResult([&] {
    title_ = title ? title : L"";
    return S_OK;
  });
}

HRESULT CClipInfoParser::SetCheckSum(LONG checkSum) noexcept {
  // The cast keeps the bits, so -1 is stored as 0xFFFFFFFF and GetCheckSum returns -1 again.
  checkSum_ = static_cast<DWORD>(checkSum);
  return S_OK;
}

HRESULT CClipInfoParser::SetClipType(DWORD type) noexcept {
  clipType_ = type;
  return S_OK;
}

// path_ also answers GetProjectPath and GetCopyPath, so one call moves all three.
HRESULT CClipInfoParser::SetMovieFilePath(ULONG index, LPCWSTR path) noexcept {
  if (index != 0) return E_INVALIDARG;
  return platform::GuardResult([&] {
    path_ = path ? path : L"";
    return S_OK;
  });
}

HRESULT CMovieClipInfoParser::Init(const std::wstring& path, IRovaFileReader* reader, LONG status, DWORD checkSum) {
  const HRESULT hr = CClipInfoParser::Init(path, reader, status, checkSum);
  // The kind is known only after the base Init. An unparsed file keeps the video kind and so gets
  // no chapter.
  if (SUCCEEDED(hr) && GetClipType() == kClipTypeStillImage)
    chapters_.push_back(std::make_shared<Chapter>(Chapter{path, 0}));
  return hr;
}
