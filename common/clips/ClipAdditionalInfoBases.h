#pragma once
// Bases that give the methods of the chapter and in/out interfaces names of
// their own. The interfaces share method names (Clear, GetCount, Clone, Add,
// Get) with different meanings, and one class implements them all.

#include "YolClipAdditionalInfo.h"

class CClipUserChapterBase : public IYolClipUserMovieChapterInfo {
 public:
  HRESULT Clear() final { return ClearUserChapters(); }
  HRESULT Add(LPCWSTR stillPath, LONG channel, LONG time) final { return AddUserChapter(stillPath, channel, time); }
  HRESULT Remove(LPCWSTR stillPath, LONG channel, LONG time) final {
    return RemoveUserChapter(stillPath, channel, time);
  }
  ULONG GetCount() final { return GetUserChapterCount(); }
  HRESULT Get(ULONG index, LPCWSTR* stillPath, LONG* channel, LONG* time) final {
    return GetUserChapter(index, stillPath, channel, time);
  }
  HRESULT Clone(void** copy) final { return CloneUserChapters(copy); }
  HRESULT CopyTo(IYolClipUserMovieChapterInfo* destination) final { return CopyUserChaptersTo(destination); }

 protected:
  ~CClipUserChapterBase() = default;
  [[nodiscard]] virtual HRESULT ClearUserChapters() = 0;
  [[nodiscard]] virtual HRESULT AddUserChapter(LPCWSTR stillPath, LONG channel, LONG time) = 0;
  [[nodiscard]] virtual HRESULT RemoveUserChapter(LPCWSTR stillPath, LONG channel, LONG time) = 0;
  virtual ULONG GetUserChapterCount() = 0;
  [[nodiscard]] virtual HRESULT GetUserChapter(ULONG index, LPCWSTR* stillPath, LONG* channel, LONG* time) = 0;
  [[nodiscard]] virtual HRESULT CloneUserChapters(void** copy) = 0;
  [[nodiscard]] virtual HRESULT CopyUserChaptersTo(IYolClipUserMovieChapterInfo* destination) = 0;
};
template <>
struct platform::InterfaceId<CClipUserChapterBase> : platform::InterfaceId<IYolClipUserMovieChapterInfo> {};

class CClipInOutBase : public IYolClipUserMovieInOutInfo {
 public:
  HRESULT Clear() final { return ClearInOuts(); }
  HRESULT Clone(void** copy) final { return CloneInOuts(copy); }
  HRESULT CopyTo(IYolClipUserMovieInOutInfo* destination) final { return CopyInOutsTo(destination); }

 protected:
  ~CClipInOutBase() = default;
  [[nodiscard]] virtual HRESULT ClearInOuts() = 0;
  [[nodiscard]] virtual HRESULT CloneInOuts(void** copy) = 0;
  [[nodiscard]] virtual HRESULT CopyInOutsTo(IYolClipUserMovieInOutInfo* destination) = 0;
};
template <>
struct platform::InterfaceId<CClipInOutBase> : platform::InterfaceId<IYolClipUserMovieInOutInfo> {};

class CClipSceneChapterBase : public IYolClipSceneMovieChapterInfo {
 public:
  HRESULT Clear() final { return ClearSceneChapters(); }
  HRESULT Add(LPCWSTR stillPath, const LONG* time) final { return AddSceneChapter(stillPath, time); }
  HRESULT Remove(LPCWSTR stillPath, const LONG* time) final { return RemoveSceneChapter(stillPath, time); }
  ULONG GetCount() final { return GetSceneChapterCount(); }
  LONG Get(ULONG index, LPCWSTR* stillPath) final { return GetSceneChapter(index, stillPath); }
  HRESULT Clone(void** copy) final { return CloneSceneChapters(copy); }
  HRESULT CopyTo(IYolClipSceneMovieChapterInfo* destination) final { return CopySceneChaptersTo(destination); }

 protected:
  ~CClipSceneChapterBase() = default;
  [[nodiscard]] virtual HRESULT ClearSceneChapters() = 0;
  [[nodiscard]] virtual HRESULT AddSceneChapter(LPCWSTR stillPath, const LONG* time) = 0;
  [[nodiscard]] virtual HRESULT RemoveSceneChapter(LPCWSTR stillPath, const LONG* time) = 0;
  virtual ULONG GetSceneChapterCount() = 0;
  virtual LONG GetSceneChapter(ULONG index, LPCWSTR* stillPath) = 0;
  [[nodiscard]] virtual HRESULT CloneSceneChapters(void** copy) = 0;
  [[nodiscard]] virtual HRESULT CopySceneChaptersTo(IYolClipSceneMovieChapterInfo* destination) = 0;
};
template <>
struct platform::InterfaceId<CClipSceneChapterBase> : platform::InterfaceId<IYolClipSceneMovieChapterInfo> {};
