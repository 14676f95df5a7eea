/*
 * Turns calls on three clip interfaces into calls on separately named virtual methods, and stops
 * exceptions on the way. Each base overrides the shared method names as final and forwards to a
 * protected pure virtual that a derived class supplies. Those virtuals may throw; the public
 * methods are noexcept and turn an exception into a result code, a count of 0 or -1, according to
 * their return type. The bases hold no data and take no locks, so both are left to the derived
 * class.
 */
#pragma once
// Bases that give the methods of the chapter and in/out interfaces names of
// their own. The interfaces share method names (Clear, GetCount, Clone, Add,
// Get) with different meanings, and one class implements them all.

#include "YolClipAdditionalInfo.h"
#include "platform/com/Boundary.h"

// The renaming is needed because Clear(), GetCount() and Clone(void**) have the same signature in
// more than one of the interfaces: a single Clear() in a class deriving from them all would
// override every one, and user chapters could not be cleared apart from scene chapters. These
// chapters are told by still path, channel and time.
class CClipUserChapterBase : public IYolClipUserMovieChapterInfo {
 public:
  // Being final, this cannot be overridden by mistake in the derived class; the work belongs in
  // ClearUserChapters. Without the catch, an exception would leave a noexcept function and end the
  // process.
  HRESULT Clear() noexcept final try { return ClearUserChapters(); } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT Add(LPCWSTR stillPath, LONG channel, LONG time) noexcept final try {
    return AddUserChapter(stillPath, channel, time);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT Remove(LPCWSTR stillPath, LONG channel, LONG time) noexcept final try {
    return RemoveUserChapter(stillPath, channel, time);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  // Chapters that could not be loaded count as none.
  ULONG GetCount() noexcept final try { return GetUserChapterCount(); } catch (...) {
    // The return type has no room for an error, so a caller cannot tell a failure from an empty
    // list by this value.
    return 0;
  }
  HRESULT Get(ULONG index, LPCWSTR* stillPath, LONG* channel, LONG* time) noexcept final try {
    return GetUserChapter(index, stillPath, channel, time);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT Clone(void** copy) noexcept final try { return CloneUserChapters(copy); } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT CopyTo(IYolClipUserMovieChapterInfo* destination) noexcept final try {
    return CopyUserChaptersTo(destination);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

 protected:
  // Protected, so an object cannot be deleted through a pointer to this base; its life is governed
  // by the reference count of the full class.
  ~CClipUserChapterBase() = default;
  // Called only through the wrappers above as far as this base goes. An implementation may report
  // failure by a result code, which is passed on unchanged, or by throwing.
  [[nodiscard]] virtual HRESULT ClearUserChapters() = 0;
  [[nodiscard]] virtual HRESULT AddUserChapter(LPCWSTR stillPath, LONG channel, LONG time) = 0;
  [[nodiscard]] virtual HRESULT RemoveUserChapter(LPCWSTR stillPath, LONG channel, LONG time) = 0;
  virtual ULONG GetUserChapterCount() = 0;
  [[nodiscard]] virtual HRESULT GetUserChapter(ULONG index, LPCWSTR* stillPath, LONG* channel, LONG* time) = 0;
  [[nodiscard]] virtual HRESULT CloneUserChapters(void** copy) = 0;
  [[nodiscard]] virtual HRESULT CopyUserChaptersTo(IYolClipUserMovieChapterInfo* destination) = 0;
};
// Gives the base the same id as the interface it implements, so it can stand in for that interface
// wherever InterfaceId is looked up. The specialization must come before the first use of
// InterfaceId with this class, which is why it directly follows the class; the same goes for the
// two below.
template <>
struct platform::InterfaceId<CClipUserChapterBase> : platform::InterfaceId<IYolClipUserMovieChapterInfo> {};

// Renames just Clear, Clone and CopyTo; whatever else the interface declares is left to the
// derived class under its own name.
class CClipInOutBase : public IYolClipUserMovieInOutInfo {
 public:
  HRESULT Clear() noexcept final try { return ClearInOuts(); } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT Clone(void** copy) noexcept final try { return CloneInOuts(copy); } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT CopyTo(IYolClipUserMovieInOutInfo* destination) noexcept final try {
    return CopyInOutsTo(destination);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

 protected:
  ~CClipInOutBase() = default;
  [[nodiscard]] virtual HRESULT ClearInOuts() = 0;
  [[nodiscard]] virtual HRESULT CloneInOuts(void** copy) = 0;
  [[nodiscard]] virtual HRESULT CopyInOutsTo(IYolClipUserMovieInOutInfo* destination) = 0;
};
template <>
struct platform::InterfaceId<CClipInOutBase> : platform::InterfaceId<IYolClipUserMovieInOutInfo> {};

// Unlike user chapters, these carry no channel, and Add and Remove take the time by pointer. The
// pointer is passed on unread, so it is for the derived class to decide what null means.
class CClipSceneChapterBase : public IYolClipSceneMovieChapterInfo {
 public:
  HRESULT Clear() noexcept final try { return ClearSceneChapters(); } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT Add(LPCWSTR stillPath, const LONG* time) noexcept final try {
    return AddSceneChapter(stillPath, time);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT Remove(LPCWSTR stillPath, const LONG* time) noexcept final try {
    return RemoveSceneChapter(stillPath, time);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  // Chapters that could not be loaded count as none.
  ULONG GetCount() noexcept final try { return GetSceneChapterCount(); } catch (...) {
    return 0;
  }
  LONG Get(ULONG index, LPCWSTR* stillPath) noexcept final try {
    return GetSceneChapter(index, stillPath);
  } catch (...) {
    // Get returns a LONG value and not a result code, so an exception is reported as -1; an error
    // code here would read as an ordinary number.
    return -1;
  }
  HRESULT Clone(void** copy) noexcept final try { return CloneSceneChapters(copy); } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT CopyTo(IYolClipSceneMovieChapterInfo* destination) noexcept final try {
    return CopySceneChaptersTo(destination);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

 protected:
  ~CClipSceneChapterBase() = default;
  [[nodiscard]] virtual HRESULT ClearSceneChapters() = 0;
  [[nodiscard]] virtual HRESULT AddSceneChapter(LPCWSTR stillPath, const LONG* time) = 0;
  [[nodiscard]] virtual HRESULT RemoveSceneChapter(LPCWSTR stillPath, const LONG* time) = 0;
  virtual ULONG GetSceneChapterCount() = 0;
  // The LONG goes back to the caller of Get as it is. An implementation should keep -1 for
  // failure, since that is what the wrapper returns when this throws.
  virtual LONG GetSceneChapter(ULONG index, LPCWSTR* stillPath) = 0;
  [[nodiscard]] virtual HRESULT CloneSceneChapters(void** copy) = 0;
  [[nodiscard]] virtual HRESULT CopySceneChaptersTo(IYolClipSceneMovieChapterInfo* destination) = 0;
};
template <>
struct platform::InterfaceId<CClipSceneChapterBase> : platform::InterfaceId<IYolClipSceneMovieChapterInfo> {};
