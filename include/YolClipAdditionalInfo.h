#pragma once
// What the user and the browser add to a clip: validity and list flags,
// thumbnails, labels, registration date, poster frame, comment, user and
// scene chapters and six in/out lists. One object answers all seven
// interfaces. Importer plug-ins build their own objects behind the same
// interfaces, so the order of the methods is fixed.
//
// Threads: every method holds the object's re-entrant lock for its own duration, and each copy takes
// what it copies as one state of the object. A text getter's pointer stays valid until that field or
// entry changes (the search text until its words change), so a caller on another thread copies it at once.

#include "platform/com/Unknown.h"
#include "platform/win/Records.h"

// Colour labels 1 to 5 of the label word, and the favourite of the
// special-label word.
inline constexpr DWORD kClipLabel1 = 0x80000000;
inline constexpr DWORD kClipLabel2 = 0x40000000;
inline constexpr DWORD kClipLabel3 = 0x20000000;
inline constexpr DWORD kClipLabel4 = 0x10000000;
inline constexpr DWORD kClipLabel5 = 0x08000000;
inline constexpr DWORD kClipSpecialLabelFavourite = 0x80000000;

// Clip validity: not stored, valid, stored but hidden after the next load.
inline constexpr LONG kClipNotValid = 0;
inline constexpr LONG kClipValid = 1;
inline constexpr LONG kClipHiddenAfterLoad = 2;

// The in/out lists: 0 the current points, 1 to 5 the presets.
inline constexpr LONG kClipInOutPresetCount = 6;

struct IYolClipAdditionalInfo : IUnknown {
  virtual LONG GetClipValid() noexcept = 0;
  virtual HRESULT SetClipValid(LONG valid) noexcept = 0;
  // Nonzero keeps the clip out of the content window's list.
  virtual LONG GetHideFlag() noexcept = 0;
  virtual HRESULT SetHideFlag(LONG hide) noexcept = 0;
  virtual LPCWSTR GetSingleThumbnail() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetSingleThumbnail(LPCWSTR path) noexcept = 0;  // null stores empty
  virtual LPCWSTR GetMultipleThumbnail() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetMultipleThumbnail(LPCWSTR path) noexcept = 0;  // null stores empty
  virtual LPCWSTR GetExtraText() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetExtraText(LPCWSTR text) noexcept = 0;  // E_POINTER for null
  virtual DWORD GetLabel() noexcept = 0;
  virtual HRESULT SetLabel(DWORD label) noexcept = 0;
  virtual DWORD GetSpecialLabel() noexcept = 0;
  virtual HRESULT SetSpecialLabel(DWORD label) noexcept = 0;
  // E_FAIL and nothing written while no date is set.
  [[nodiscard]] virtual HRESULT GetRegisterDate(SYSTEMTIME* date) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRegisterDate(const SYSTEMTIME* date) noexcept = 0;
  // -1 for none.
  virtual LONG GetPosterFrame() noexcept = 0;
  virtual HRESULT SetPosterFrame(LONG frame) noexcept = 0;
  virtual LPCWSTR GetComment() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetComment(LPCWSTR comment) noexcept = 0;  // null stores empty
  [[nodiscard]] virtual HRESULT Clone(IYolClipAdditionalInfo** copy) noexcept = 0;
  // Copies the values above, not the chapters or in/out lists; the
  // destination keeps its registration date when this object has none.
  [[nodiscard]] virtual HRESULT CopyTo(IYolClipAdditionalInfo* destination) noexcept = 0;

 protected:
  ~IYolClipAdditionalInfo() = default;
};
PLATFORM_INTERFACE_ID(IYolClipAdditionalInfo, "58BF8339-EC27-423A-91CF-51FA64C3DFD4");

// The user chapters. A text out pointer receives null for an empty text.
struct IYolClipUserMovieChapterInfo : IUnknown {
  [[nodiscard]] virtual HRESULT Clear() noexcept = 0;
  [[nodiscard]] virtual HRESULT Add(LPCWSTR stillPath, LONG channel, LONG time) noexcept = 0;
  // Removes every chapter of that channel and time (and still path, compared
  // without regard to case, when one is given): S_OK, or S_FALSE when none was listed.
  [[nodiscard]] virtual HRESULT Remove(LPCWSTR stillPath, LONG channel, LONG time) noexcept = 0;
  virtual ULONG GetCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT Get(ULONG index, LPCWSTR* stillPath, LONG* channel, LONG* time) noexcept = 0;
  // copy receives an IYolClipUserMovieChapterInfo of a new object.
  [[nodiscard]] virtual HRESULT Clone(void** copy) noexcept = 0;
  // Replaces the destination's user chapters with these.
  [[nodiscard]] virtual HRESULT CopyTo(IYolClipUserMovieChapterInfo* destination) noexcept = 0;

 protected:
  ~IYolClipUserMovieChapterInfo() = default;
};
PLATFORM_INTERFACE_ID(IYolClipUserMovieChapterInfo, "497D7CFF-3BF9-409E-9357-0640EBC5D949");

// The user chapters with their 27 MHz times and comments.
struct IYolClipUserMovieChapterInfo2 : IUnknown {
  [[nodiscard]] virtual HRESULT Add(LPCWSTR stillPath, LONG channel, LONG time, LONGLONG time27MHz,
                                    LPCWSTR comment) noexcept = 0;
  // Every out pointer may be null; E_FAIL past the end.
  [[nodiscard]] virtual HRESULT Get(ULONG index, LPCWSTR* stillPath, LONG* channel, LONG* time, LONGLONG* time27MHz,
                                    LPCWSTR* comment) noexcept = 0;

 protected:
  ~IYolClipUserMovieChapterInfo2() = default;
};
PLATFORM_INTERFACE_ID(IYolClipUserMovieChapterInfo2, "CCE7466B-F0C6-48C6-8314-08225AE0DF16");

// The plain in/out list, which is preset 0 of IYolClipUserMovieInOutPresetInfo.
struct IYolClipUserMovieInOutInfo : IUnknown {
  virtual HRESULT Clear() noexcept = 0;
  [[nodiscard]] virtual HRESULT AddInOut(LONG track, LONG in, LONG out, LPCWSTR inStillPath,
                                         LPCWSTR outStillPath) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddInOutRange(LONG track, LONG in, LONG out) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveInOut(LONG track, LONG in, LONG out) noexcept = 0;
  virtual LONG GetInOutCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetInOut(ULONG index, LONG* track, LONG* in, LONG* out, LPWSTR inStillPath,
                                         ULONG* inStillLength, LPWSTR outStillPath, ULONG* outStillLength) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetInOutRange(ULONG index, LONG* track, LONG* in, LONG* out) noexcept = 0;
  // copy receives an IYolClipUserMovieInOutInfo of a new object.
  [[nodiscard]] virtual HRESULT Clone(void** copy) noexcept = 0;
  // Replaces all six lists of the destination with these; E_NOINTERFACE when
  // the destination lacks IYolClipUserMovieInOutPresetInfo.
  [[nodiscard]] virtual HRESULT CopyTo(IYolClipUserMovieInOutInfo* destination) noexcept = 0;

 protected:
  ~IYolClipUserMovieInOutInfo() = default;
};
PLATFORM_INTERFACE_ID(IYolClipUserMovieInOutInfo, "4B4D94DE-BAD8-400C-95D6-A36B723821B0");

// The six in/out lists. Each list of a new object holds one placeholder
// entry (every number -1, empty texts) until it is cleared or a range is
// added. A preset outside 0 to 5 gives E_INVALIDARG (a count of 0).
struct IYolClipUserMovieInOutPresetInfo : IUnknown {
  [[nodiscard]] virtual HRESULT ClearPreset(LONG preset) noexcept = 0;
  // Null texts are stored empty.
  [[nodiscard]] virtual HRESULT AddPresetInOut(LONG preset, LONG track, LONG in, LONG out, LONGLONG in27MHz,
                                               LONGLONG out27MHz, LPCWSTR inStillPath, LPCWSTR outStillPath,
                                               LPCWSTR overlayParam) noexcept = 0;
  // Removes every entry with that track, in and out: S_OK, or S_FALSE when none was listed.
  [[nodiscard]] virtual HRESULT RemovePresetInOut(LONG preset, LONG track, LONG in, LONG out) noexcept = 0;
  virtual LONG GetPresetInOutCount(LONG preset) noexcept = 0;
  // track, in and out are required. Each text is copied into its buffer,
  // whose capacity in characters the length pointer carries, when it fits
  // with its terminator, and the length pointer then receives the text's
  // length; otherwise the buffer is left alone and the length pointer
  // receives the capacity needed (so a capacity of 0 asks for it). A null
  // buffer skips that text. E_INVALIDARG past the end.
  [[nodiscard]] virtual HRESULT GetPresetInOut(LONG preset, ULONG index, LONG* track, LONG* in, LONG* out,
                                               LONGLONG* in27MHz, LONGLONG* out27MHz, LPWSTR inStillPath,
                                               ULONG* inStillLength, LPWSTR outStillPath, ULONG* outStillLength,
                                               LPWSTR overlayParam, ULONG* overlayParamLength) noexcept = 0;

 protected:
  ~IYolClipUserMovieInOutPresetInfo() = default;
};
PLATFORM_INTERFACE_ID(IYolClipUserMovieInOutPresetInfo, "221424D0-2BD7-45AF-A322-92F3BF2C68B4");

// The scene-change chapters.
struct IYolClipSceneMovieChapterInfo : IUnknown {
  [[nodiscard]] virtual HRESULT Clear() noexcept = 0;
  // E_FAIL when both are null.
  [[nodiscard]] virtual HRESULT Add(LPCWSTR stillPath, const LONG* time) noexcept = 0;
  // Removes every chapter that matches the given still path (without regard
  // to case) and time; E_FAIL when both are null, S_FALSE otherwise.
  [[nodiscard]] virtual HRESULT Remove(LPCWSTR stillPath, const LONG* time) noexcept = 0;
  virtual ULONG GetCount() noexcept = 0;
  // The time, or -1 past the end with stillPath untouched; stillPath
  // receives null for an empty path.
  virtual LONG Get(ULONG index, LPCWSTR* stillPath) noexcept = 0;
  // copy receives an IYolClipSceneMovieChapterInfo of a new object.
  [[nodiscard]] virtual HRESULT Clone(void** copy) noexcept = 0;
  [[nodiscard]] virtual HRESULT CopyTo(IYolClipSceneMovieChapterInfo* destination) noexcept = 0;

 protected:
  ~IYolClipSceneMovieChapterInfo() = default;
};
PLATFORM_INTERFACE_ID(IYolClipSceneMovieChapterInfo, "25B6866C-CCAD-4418-93DF-E0E48D38E3AC");

// The chapter comments joined for the free-word search, each followed by a space.
struct IYolClipChapterCommentForSearch : IUnknown {
  virtual LPCWSTR GetSearchText() noexcept = 0;

 protected:
  ~IYolClipChapterCommentForSearch() = default;
};
PLATFORM_INTERFACE_ID(IYolClipChapterCommentForSearch, "332C3B75-56AD-4557-BE8D-036061DA298D");
