/*
 * Holds the record of one clip: plain values set directly, lists of movies, chapters, copy paths
 * and tags, and other COM objects that QueryInterface() hands out as if they were part of it. A
 * record may be made with a link instead of its details; methods that touch those details call
 * Details() first, which leads to LoadDeferredDetails(). The load uses the same public setters as
 * outside callers. Changes to the title, movies or tags are reported through SearchTextsChanged(),
 * as VisitSearchTexts() works on one cached string built from them.
 */
#include "common/clips/CClipInfoEntry.h"

#include <utility>

#include "common/clips/CClipAdditionalInfo.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"

namespace {

// Takes a reference to object and drops the one held before; the object
// already held is left as it is.
template <typename I>
HRESULT Hold(platform::ComPtr<I>& holder, I* object) {
  // A null object empties the holder.
  if (holder.Get() != object) holder = platform::ComPtr<I>(object);
  return S_OK;
}

}  // namespace

HRESULT CreateClipInfoEntry(IYolClipInfo** clip) noexcept {
  return platform::CreateComObject<CClipInfoEntry>(clip,
                                                   [](CClipInfoEntry& entry) { return entry.CreateAdditionalInfo(); });
}

HRESULT CreateClipInfoEntry(IYolClipInfo** clip, const ClipDetailLink& details) noexcept {
  // LoadDeferredDetails() takes a missing source to mean that there is nothing to load, so such a
  // link would leave the record without details and without an error.
  if (!details.source) return E_INVALIDARG;
  return platform::CreateComObject<CClipInfoEntry>(
      clip, [&](CClipInfoEntry& entry) { return entry.CreateAdditionalInfo(&details); });
}

// The holders are released in a fixed order whatever the order of the
// members: the additional information first, the patient data last.
CClipInfoEntry::~CClipInfoEntry() {
  additionalInfo_.Reset();
  logWriter_.Reset();
  dicomInfo_.Reset();
  medicalInfo_.Reset();
}

HRESULT CClipInfoEntry::CreateAdditionalInfo(const ClipDetailLink* details) {
  if (!details) return CreateClipAdditionalInfo(additionalInfo_.ReleaseAndGetAddressOf());
  const HRESULT hr = CreateClipAdditionalInfo(additionalInfo_.ReleaseAndGetAddressOf(), *details);
  if (FAILED(hr)) return hr;
  // The link is kept once the additional information exists, and the flag is raised last: a thread
  // that sees it through an acquire load also sees the whole link.
  details_ = *details;
  detailsPending_.store(true, std::memory_order_release);
  return S_OK;
}

// The details are added as a load adds them, through the setters, so that
// they end as they would have been set at the record's making. A detail
// refused for what it holds is left out, as it would have been then; one
// that finds no memory fails the load.
void CClipInfoEntry::LoadDeferredDetails() {
  // A second thread waits here until the load is over. The loading thread enters again, so the
  // lock must be recursive.
  const std::lock_guard hold(detailsLock_);
  // The caller that fills the details comes back here through the setters.
  if (!details_.source) return;
  LoadLinkedDetails(
      details_, [&](const ClipDetails& details) { AddDeferredDetails(details); },
      [](ClipDetails& details) {
        (void)std::exchange(details.copyPaths, {});
        (void)std::exchange(details.movies, {});
        (void)std::exchange(details.chapters, {});
        // These are references, so they are released, while the lists are swapped with empty ones,
        // which gives back their memory as well.
        details.medical.Reset();
        details.dicom.Reset();
        (void)std::exchange(details.tags, {});
      },
      [&] { DropDeferredDetails(); });
  // Cleared after the lists are filled. If it were cleared earlier, another thread could skip the
  // load and read half a record; after an exception it stays set.
  detailsPending_.store(false, std::memory_order_release);
}

// Adds the details in their stored order through the public methods, so their checks apply. A
// movie on a channel above kClipLastChannel, for example, gets E_INVALIDARG and is left out while
// the rest goes on.
void CClipInfoEntry::AddDeferredDetails(const ClipDetails& details) {
  for (const std::wstring& path : details.copyPaths) FailLoadWithoutMemory(AddCopyPath(path.c_str()));
  for (const ClipDetails::Movie& movie : details.movies)
    FailLoadWithoutMemory(AddChannelMovie(movie.channel, movie.path.c_str(), movie.duration));
  for (const ClipDetails::Chapter& chapter : details.chapters)
    FailLoadWithoutMemory(AddChapter(chapter.time, chapter.stillPath.c_str()));
  if (details.medical) FailLoadWithoutMemory(SetMedicalInfo(details.medical.Get()));
  if (details.dicom) FailLoadWithoutMemory(SetDicomInfo(details.dicom.Get()));
  for (const ClipDetails::Tag& tag : details.tags) FailLoadWithoutMemory(AddTagText(tag.type, tag.text.c_str()));
}

// While the details are pending none of them is set (whatever reads or
// changes one loads them first), so a record without them is one that has
// none.
void CClipInfoEntry::DropDeferredDetails() noexcept {
  // The kinds dropped are those that AddDeferredDetails() adds. A further kind has to be put in
  // both methods and in the step that empties the loaded details.
  copyPaths_.clear();
  channels_.clear();
  chapters_.clear();
  medicalInfo_.Reset();
  dicomInfo_.Reset();
  tags_.clear();
  SearchTextsChanged();
}

// Lets a caller load early and learn of a failure, which getters such as GetCopyPath() can show
// just as null.
HRESULT CClipInfoEntry::LoadDetails() noexcept try {
  Details();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipInfoEntry::QueryInterface(REFIID iid, void** out) noexcept try {
  const auto passOn = [&](IUnknown* holder) {
    // A part that is not set makes the interface look unsupported.
    if (!holder) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return holder->QueryInterface(iid, out);
  };
  if (!out) return E_POINTER;
  // Medical and DICOM data are among the deferred details and must be loaded before their holders
  // are read. Other interfaces are answered without a load.
  if (iid == IID_IYolClipMedicalInfo || iid == IID_IYolClipDicomInfo) Details();
  if (iid == IID_IYolClipMedicalInfo) return passOn(medicalInfo_.Get());
  if (iid == IID_IYolClipDicomInfo) return passOn(dicomInfo_.Get());
  if (iid == IID_IJovLogWriter) return passOn(logWriter_.Get());
  // These four are all answered by the additional information object, so replacing it changes who
  // answers.
  if (iid == IID_IYolClipAdditionalInfo || iid == IID_IYolClipUserMovieChapterInfo ||
      iid == IID_IYolClipUserMovieInOutInfo || iid == IID_IYolClipSceneMovieChapterInfo)
    return passOn(additionalInfo_.Get());
  const HRESULT hr = ComObject::QueryInterface(iid, out);
  if (FAILED(hr)) *out = nullptr;
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

LPCWSTR CClipInfoEntry::GetPresetName(ULONG index) noexcept { return presets_.Name(index); }

const GUID* CClipInfoEntry::GetPresetGuid(ULONG index) noexcept { return presets_.Id(index); }

// Fails with E_FAIL until SetRecordDate() has been called.
HRESULT CClipInfoEntry::GetRecordDate(SYSTEMTIME* date) noexcept {
  if (!recordDate_) return E_FAIL;
  return platform::WriteOut(date, *recordDate_);
}

// The single-channel view of channel 0.
LONG CClipInfoEntry::GetMovieFileCount() noexcept {
  LONG count = 0;
  // The count stays 0 when there are no channels or the query fails.
  if (GetChannelCount() != 0) GetMovieCount(0, &count);
  return count;
}

LPCWSTR CClipInfoEntry::GetMovieFilePath(ULONG index) noexcept {
  LPCWSTR path = nullptr;
  return SUCCEEDED(GetMoviePath(0, index, &path)) ? path : nullptr;
}

LONG CClipInfoEntry::GetChapter(ULONG index, LPCWSTR* stillPath) noexcept try {
  Details();
  if (index >= chapters_.size()) return -1;
  const Chapter& chapter = *chapters_[index];
  // An empty still path is given as null. For an index past the end the method has already
  // returned -1 and *stillPath is untouched.
  if (stillPath) *stillPath = chapter.stillPath.empty() ? nullptr : chapter.stillPath.c_str();
  return chapter.time;
} catch (...) {
  return -1;
}

// Loads the details and may throw, so callers need their own try block. Null means that the
// channel or the index does not exist; the record keeps ownership of the result.
const CClipInfoEntry::_FILE_INFO* CClipInfoEntry::FindMovie(ULONG channel, ULONG index) {
  Details();
  if (channel >= channels_.size() || index >= channels_[channel].files.size()) return nullptr;
  return channels_[channel].files[index].get();
}

HRESULT CClipInfoEntry::GetChannelDuration(ULONG channel, LONG* duration) noexcept try {
  Details();
  if (channel >= channels_.size()) return E_INVALIDARG;
  // This is the running total kept by AddChannelMovie(), not a sum made here.
  return platform::WriteOut(duration, channels_[channel].duration);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipInfoEntry::GetMovieCount(ULONG channel, LONG* count) noexcept try {
  Details();
  // A channel that exists without files gives 0; one that does not exist is an error.
  if (channel >= channels_.size()) return E_INVALIDARG;
  return platform::WriteOut(count, static_cast<LONG>(channels_[channel].files.size()));
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipInfoEntry::GetMoviePath(ULONG channel, ULONG index, LPCWSTR* path) noexcept try {
  const _FILE_INFO* movie = FindMovie(channel, index);
  if (!movie) return E_INVALIDARG;
  // The pointer leads into the stored path, which SetMovieFilePath() can change.
  return platform::WriteOut(path, movie->path.c_str());
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipInfoEntry::GetMovieDuration(ULONG channel, ULONG index, LONG* duration) noexcept try {
  const _FILE_INFO* movie = FindMovie(channel, index);
  if (!movie) return E_INVALIDARG;
  return platform::WriteOut(duration, movie->duration);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipInfoEntry::ClearPresets() noexcept {
  presets_.Clear();
  return S_OK;
}

HRESULT CClipInfoEntry::AddPreset(LPCWSTR name, const GUID* guid) noexcept {
  if (!name || !guid) return E_POINTER;
  return platform::GuardResult([&] {
    presets_.Add(name, *guid);
    return S_OK;
  });
}

HRESULT CClipInfoEntry::SetTitle(LPCWSTR title) noexcept {
  return platform::GuardResult([&] {
    // The title is not among the deferred details, so no load is needed, but it is part of the
    // search texts.
    title_ = title ? title : L"";
    SearchTextsChanged();
    return S_OK;
  });
}

HRESULT CClipInfoEntry::SetCheckSum(LONG checkSum) noexcept {
  checkSum_ = checkSum;
  return S_OK;
}

HRESULT CClipInfoEntry::SetFileSize(LONGLONG size) noexcept {
  fileSize_ = size;
  return S_OK;
}

HRESULT CClipInfoEntry::SetClipType(DWORD type) noexcept {
  clipType_ = type;
  return S_OK;
}

LPCWSTR CClipInfoEntry::GetCopyPath(ULONG index) noexcept try {
  Details();
  // The strings are allocated one by one, so a pointer handed out stays good while the list grows.
  // Setting this path or clearing the list ends it.
  return index < copyPaths_.size() ? copyPaths_[index]->c_str() : nullptr;
} catch (...) {
  return nullptr;
}

LONG CClipInfoEntry::GetTagType(ULONG index) noexcept try {
  Details();
  return index < tags_.size() ? tags_[index]->type : -1;
} catch (...) {
  return -1;
}

LPCWSTR CClipInfoEntry::GetTagText(ULONG index) noexcept try {
  Details();
  return index < tags_.size() ? tags_[index]->text.c_str() : nullptr;
} catch (...) {
  return nullptr;
}

HRESULT CClipInfoEntry::SetImporter(LPCWSTR name, const GUID* guid) noexcept {
  if (!name || !guid) return E_POINTER;
  return platform::GuardResult([&] {
    // The name goes first because it can fail for lack of memory; the GUID is then left unchanged
    // and the pair still matches.
    importerName_ = name;
    importerGuid_ = *guid;
    return S_OK;
  });
}

HRESULT CClipInfoEntry::SetOwner(void* owner) noexcept {
  // Kept as a bare pointer: no reference is taken and the destructor does not touch it.
  owner_ = owner;
  return S_OK;
}

HRESULT CClipInfoEntry::SetProjectPath(LPCWSTR path) noexcept {
  return platform::GuardResult([&] {
    projectPath_ = path ? path : L"";
    return S_OK;
  });
}

HRESULT CClipInfoEntry::SetDuration(LONG seconds) noexcept {
  // Independent of the channel totals, which follow from the movies added.
  duration_ = seconds;
  return S_OK;
}

HRESULT CClipInfoEntry::SetRecordDate(const SYSTEMTIME* date) noexcept {
  if (!date) return E_POINTER;
  recordDate_ = *date;
  return S_OK;
}

HRESULT CClipInfoEntry::ClearChannelMovies() noexcept try {
  // The load has to come before the clearing. Otherwise the pending movies would arrive later and
  // fill the list again.
  Details();
  channels_.clear();
  SearchTextsChanged();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// A file on channel N makes channels 0 to N exist, those below it possibly
// without files.
HRESULT CClipInfoEntry::AddChannelMovie(ULONG channel, LPCWSTR path, LONG duration) noexcept try {
  // Checked before the load, so a refused call costs nothing, and before resize(), whose size it
  // limits.
  if (channel > kClipLastChannel) return E_INVALIDARG;
  if (!path) return E_POINTER;
  Details();
  return platform::GuardResult([&] {
    auto movie = std::make_unique<_FILE_INFO>(_FILE_INFO{path, duration});
    // A first file on channel 2 makes the size 3, with channels 0 and 1 empty.
    if (channels_.size() <= channel) channels_.resize(channel + 1);
    // Taken after resize(), which may move the channels and would leave an earlier reference
    // dangling.
    _MOVIE_INFO& target = channels_[channel];
    target.files.push_back(std::move(movie));
    // Added once the file is listed, so the total covers listed files: 30 and then 45 give 75.
    target.duration += duration;
    SearchTextsChanged();
    return S_OK;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipInfoEntry::ClearChapters() noexcept try {
  Details();
  // Chapters are not part of the search texts, so those stay as they are.
  chapters_.clear();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipInfoEntry::AddChapter(LONG time, LPCWSTR stillPath) noexcept try {
  Details();
  return platform::GuardResult([&] {
    // Chapters keep the order of adding and are not sorted by time. A null still path is stored as
    // empty, which GetChapter() gives back as null.
    chapters_.push_back(std::make_unique<Chapter>(Chapter{stillPath ? stillPath : L"", time}));
    return S_OK;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipInfoEntry::ClearCopyPaths() noexcept try {
  Details();
  copyPaths_.clear();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipInfoEntry::AddCopyPath(LPCWSTR path) noexcept try {
  // Null is passed over as a success here, while the movie and tag methods answer it with
  // E_POINTER.
  if (!path) return S_OK;
  Details();
  return platform::GuardResult([&] {
    copyPaths_.push_back(std::make_unique<std::wstring>(path));
    return S_OK;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipInfoEntry::SetAdditionalInfo(IYolClipAdditionalInfo* info) noexcept try {
  // No load is needed, as this object is made with the record and is not deferred.
  return Hold(additionalInfo_, info);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipInfoEntry::SetMedicalInfo(IYolClipMedicalInfo* info) noexcept try {
  // Loaded first, so that pending medical data cannot replace the new object afterwards.
  Details();
  return Hold(medicalInfo_, info);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipInfoEntry::SetDicomInfo(IYolClipDicomInfo* info) noexcept try {
  Details();
  return Hold(dicomInfo_, info);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipInfoEntry::SetClipCaps(DWORD caps) noexcept {
  clipCaps_ = caps;
  return S_OK;
}

HRESULT CClipInfoEntry::SetLogWriter(IJovLogWriter* writer) noexcept try {
  return Hold(logWriter_, writer);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipInfoEntry::AddTagText(LONG type, LPCWSTR text) noexcept try {
  if (!text) return E_POINTER;
  Details();
  return platform::GuardResult([&] {
    // The same tag may be added again; duplicates are kept.
    tags_.push_back(std::make_unique<TAG_INFO>(TAG_INFO{text, type}));
    SearchTextsChanged();
    return S_OK;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipInfoEntry::SetMovieFilePath(ULONG index, LPCWSTR path) noexcept {
  // GetMovieFileCount() also loads the details and gives 0 on failure, so an index that passes
  // proves that channel 0 and the file exist.
  if (index >= static_cast<ULONG>(GetMovieFileCount())) return E_INVALIDARG;
  if (!path) return E_POINTER;
  return platform::GuardResult([&] {
    // Changes the path of a file on channel 0; its duration and the channel total stay.
    channels_[0].files[index]->path = path;
    SearchTextsChanged();
    return S_OK;
  });
}

HRESULT CClipInfoEntry::SetCopyPath(ULONG index, LPCWSTR path) noexcept try {
  Details();
  if (index >= copyPaths_.size()) return E_INVALIDARG;
  if (!path) return E_POINTER;
  return platform::GuardResult([&] {
    *copyPaths_[index] = path;
    return S_OK;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CClipInfoEntry::BuildSearchTexts() {
  // Drops what an earlier build, perhaps one that failed midway, left behind.
  searchTexts_.clear();
  const auto add = [this](std::wstring_view text) {
    if (text.empty()) return;
    // The text is stored behind its length, so no separator is needed and a text may hold any
    // character. The title "Case" and the tag "ab" become 4, C, a, s, e, 2, a, b.
    searchTexts_ += static_cast<wchar_t>(text.size());
    searchTexts_ += text;
  };
  add(title_);
  // Of the movies, the first file of channel 0 alone is searched.
  if (!channels_.empty() && !channels_[0].files.empty()) add(channels_[0].files[0]->path);
  for (const auto& tag : tags_) add(tag->text);
}

HRESULT CClipInfoEntry::VisitSearchTexts(const std::function<bool(std::wstring_view)>& visit, bool* visited) noexcept
    try {
  if (!visited) return E_POINTER;
  // Movie paths and tags may still be pending, and a cache built without them would lack their
  // texts.
  Details();
  // The acquire load pairs with the release store below, so a thread that sees true also sees the
  // finished string and needs no lock.
  if (!searchTextsValid_.load(std::memory_order_acquire)) {
    const std::lock_guard hold(searchTextsLock_);
    // Looked at again, since another thread may have built the texts during the wait for the lock,
    // which already gives the needed ordering.
    if (!searchTextsValid_.load(std::memory_order_relaxed)) {
      const HRESULT hr = platform::GuardResult([&] {
        BuildSearchTexts();
        return S_OK;
      });
      // The flag stays false, so the next call builds the texts anew; *visited is not written.
      if (FAILED(hr)) return hr;
      searchTextsValid_.store(true, std::memory_order_release);
    }
  }
  const std::wstring_view texts(searchTexts_);
  *visited = false;
  // Ends at the first text for which visit returns true. *visited thus tells whether visit
  // accepted a text, not whether it was called.
  for (std::size_t at = 0; at < texts.size() && !*visited;) {
    const auto length = static_cast<std::size_t>(texts[at]);
    *visited = visit(texts.substr(at + 1, length));
    // Steps over the length and the text. In the example of "Case" and "ab", at goes from 0 to 5
    // and then to 8, the end of the string.
    at += 1 + length;
  }
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}
