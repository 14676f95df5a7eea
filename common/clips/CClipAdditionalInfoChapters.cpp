// The user and scene chapters of a clip's additional information, and the
// search text made of their comments.

#include <algorithm>
#include <cwctype>
#include <utility>

#include "common/clips/CClipAdditionalInfo.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"

namespace {

bool EqualIgnoringCase(const std::wstring& a, LPCWSTR b) noexcept {
  const std::wstring_view other(b);
  return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
         });
}

LPCWSTR NullWhenEmpty(const std::wstring& text) noexcept { return text.empty() ? nullptr : text.c_str(); }

// A new additional-information object asked for the interface I.
template <typename I>
HRESULT CreateFace(platform::ComPtr<I>& face) {
  platform::ComPtr<IYolClipAdditionalInfo> made;
  const HRESULT hr = CreateClipAdditionalInfo(made.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  return made.As(face);
}

}  // namespace

// Everything that can fail runs on copies: a refused allocation leaves the
// chapters and the search text as they were.
template <typename Change>
void CClipAdditionalInfo::ChangeChapters(ChapterList& list, Change change) {
  ChapterList changed = list;
  change(changed);
  const ChapterList& user = &list == &userChapters_ ? changed : userChapters_;
  const ChapterList& scene = &list == &sceneChapters_ ? changed : sceneChapters_;
  std::size_t length = user.size() + scene.size();
  for (const auto& chapter : user) length += chapter->comment.size();
  std::wstring text;
  text.reserve(length);
  for (const ChapterList* chapters : {&user, &scene})
    for (const auto& chapter : *chapters)
      if (!chapter->comment.empty()) text.append(chapter->comment).push_back(L' ');

  list.swap(changed);
  if (text != searchText_) searchText_.swap(text);
}

// Scene chapters carry no comment, so the text ends with the comment of the
// last user chapter: an added chapter's comment goes on the end. What fails
// is taken back, leaving the chapters and the text as they were.
void CClipAdditionalInfo::AppendChapter(ChapterList& list, std::shared_ptr<const Chapter> chapter) {
  list.push_back(std::move(chapter));
  const std::wstring& comment = list.back()->comment;
  if (comment.empty()) return;
  const std::size_t length = searchText_.size();
  try {
    searchText_.append(comment).push_back(L' ');
  } catch (...) {
    searchText_.resize(length);
    list.pop_back();
    throw;
  }
}

// Details that could not be loaded leave no text to search.
LPCWSTR CClipAdditionalInfo::GetSearchText() noexcept try {
  Details();
  CAutoLock hold(&lock_);
  return searchText_.c_str();
} catch (...) {
  return L"";
}

HRESULT CClipAdditionalInfo::VisitSearchTexts(const std::function<bool(std::wstring_view)>& visit,
                                              bool* visited) noexcept try {
  if (!visited) return E_POINTER;
  Details();
  CAutoLock hold(&lock_);
  *visited = (!comment_.empty() && visit(comment_)) || (!searchText_.empty() && visit(searchText_));
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

CClipAdditionalInfo::ChapterList CClipAdditionalInfo::CopyOfChapters(const ChapterList& chapters) {
  Details();
  CAutoLock hold(&lock_);
  return chapters;
}

HRESULT CClipAdditionalInfo::ClearUserChapters() {
  Details();
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    ChangeChapters(userChapters_, [](ChapterList& chapters) { chapters.clear(); });
    return S_OK;
  });
}

HRESULT CClipAdditionalInfo::AddUserChapter(LPCWSTR stillPath, LONG channel, LONG time) {
  return Add(stillPath, channel, time, -1, nullptr);
}

HRESULT CClipAdditionalInfo::Add(LPCWSTR stillPath, LONG channel, LONG time, LONGLONG time27MHz,
                                 LPCWSTR comment) noexcept {
  return platform::GuardResult([&] {
    Details();
    auto chapter = std::make_shared<const Chapter>(
        Chapter{stillPath ? stillPath : L"", channel, time, time27MHz, comment ? comment : L""});
    CAutoLock hold(&lock_);
    AppendChapter(userChapters_, std::move(chapter));
    return S_OK;
  });
}

HRESULT CClipAdditionalInfo::RemoveUserChapter(LPCWSTR stillPath, LONG channel, LONG time) {
  Details();
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    std::size_t removed = 0;
    ChangeChapters(userChapters_, [&](ChapterList& chapters) {
      removed = std::erase_if(chapters, [&](const auto& chapter) {
        return chapter->channel == channel && chapter->time == time &&
               (!stillPath || EqualIgnoringCase(chapter->stillPath, stillPath));
      });
    });
    return removed ? S_OK : S_FALSE;
  });
}

ULONG CClipAdditionalInfo::GetUserChapterCount() {
  Details();
  CAutoLock hold(&lock_);
  return static_cast<ULONG>(userChapters_.size());
}

HRESULT CClipAdditionalInfo::GetUserChapter(ULONG index, LPCWSTR* stillPath, LONG* channel, LONG* time) {
  return Get(index, stillPath, channel, time, nullptr, nullptr);
}

HRESULT CClipAdditionalInfo::Get(ULONG index, LPCWSTR* stillPath, LONG* channel, LONG* time, LONGLONG* time27MHz,
                                 LPCWSTR* comment) noexcept try {
  Details();
  CAutoLock hold(&lock_);
  if (index >= userChapters_.size()) return E_FAIL;
  const Chapter& chapter = *userChapters_[index];
  if (stillPath) *stillPath = NullWhenEmpty(chapter.stillPath);
  if (channel) *channel = chapter.channel;
  if (time) *time = chapter.time;
  if (time27MHz) *time27MHz = chapter.time27MHz;
  if (comment) *comment = NullWhenEmpty(chapter.comment);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipAdditionalInfo::CloneUserChapters(void** copy) {
  if (!copy) return E_POINTER;
  platform::ComPtr<IYolClipUserMovieChapterInfo> made;
  HRESULT hr = CreateFace(made);
  if (SUCCEEDED(hr)) hr = CopyUserChaptersTo(made.Get());
  if (SUCCEEDED(hr)) *copy = made.Detach();
  return hr;
}

// The destination keeps the 27 MHz times and comments only when it offers
// the second chapter interface.
HRESULT CClipAdditionalInfo::CopyUserChaptersTo(IYolClipUserMovieChapterInfo* destination) noexcept {
  if (!destination) return E_POINTER;
  return platform::GuardResult([&] {
    const ChapterList chapters = CopyOfChapters(userChapters_);
    const auto full = platform::QueryAs<IYolClipUserMovieChapterInfo2>(destination);
    HRESULT hr = destination->Clear();
    for (const auto& chapter : chapters) {
      if (FAILED(hr)) break;
      const Chapter& c = *chapter;
      hr = full ? full->Add(NullWhenEmpty(c.stillPath), c.channel, c.time, c.time27MHz, NullWhenEmpty(c.comment))
                : destination->Add(NullWhenEmpty(c.stillPath), c.channel, c.time);
    }
    return hr;
  });
}

HRESULT CClipAdditionalInfo::ClearSceneChapters() {
  Details();
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    ChangeChapters(sceneChapters_, [](ChapterList& chapters) { chapters.clear(); });
    return S_OK;
  });
}

HRESULT CClipAdditionalInfo::AddSceneChapter(LPCWSTR stillPath, const LONG* time) {
  Details();
  if (!stillPath && !time) return E_FAIL;
  return platform::GuardResult([&] {
    auto chapter =
        std::make_shared<const Chapter>(Chapter{stillPath ? stillPath : L"", -1, time ? *time : -1, -1, L""});
    CAutoLock hold(&lock_);
    AppendChapter(sceneChapters_, std::move(chapter));
    return S_OK;
  });
}

HRESULT CClipAdditionalInfo::RemoveSceneChapter(LPCWSTR stillPath, const LONG* time) {
  Details();
  if (!stillPath && !time) return E_FAIL;
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    ChangeChapters(sceneChapters_, [&](ChapterList& chapters) {
      std::erase_if(chapters, [&](const auto& chapter) {
        return (!stillPath || EqualIgnoringCase(chapter->stillPath, stillPath)) && (!time || chapter->time == *time);
      });
    });
    return S_FALSE;
  });
}

ULONG CClipAdditionalInfo::GetSceneChapterCount() {
  Details();
  CAutoLock hold(&lock_);
  return static_cast<ULONG>(sceneChapters_.size());
}

LONG CClipAdditionalInfo::GetSceneChapter(ULONG index, LPCWSTR* stillPath) {
  Details();
  CAutoLock hold(&lock_);
  if (index >= sceneChapters_.size()) return -1;
  const Chapter& chapter = *sceneChapters_[index];
  if (stillPath) *stillPath = NullWhenEmpty(chapter.stillPath);
  return chapter.time;
}

HRESULT CClipAdditionalInfo::CloneSceneChapters(void** copy) {
  if (!copy) return E_POINTER;
  platform::ComPtr<IYolClipSceneMovieChapterInfo> made;
  HRESULT hr = CreateFace(made);
  if (SUCCEEDED(hr)) hr = CopySceneChaptersTo(made.Get());
  if (SUCCEEDED(hr)) *copy = made.Detach();
  return hr;
}

HRESULT CClipAdditionalInfo::CopySceneChaptersTo(IYolClipSceneMovieChapterInfo* destination) noexcept {
  if (!destination) return E_POINTER;
  return platform::GuardResult([&] {
    const ChapterList chapters = CopyOfChapters(sceneChapters_);
    HRESULT hr = destination->Clear();
    for (const auto& chapter : chapters) {
      if (FAILED(hr)) break;
      hr = destination->Add(NullWhenEmpty(chapter->stillPath), &chapter->time);
    }
    return hr;
  });
}
