#pragma once
// The content model at the top of a content description file: the content
// with its update records, and the channels.
//
// Conventions of every model interface (HdpContent*.h):
// - A value that is unset makes its getter fail with E_FAIL and leaves the
//   out argument unwritten. A text getter hands out a pointer into the
//   object's own copy, valid until that value is set again or the object is
//   destroyed. Setting a text or time with a null pointer unsets it; an
//   empty text is a value. Integers set by value cannot become unset again.
// - A fixed text (user names, passwords) always exists, empty at first, and
//   refuses a null text with E_POINTER.
// - A sub-object slot gives HDP_E_ABSENT while empty; Set takes a reference
//   on the new child and releases the old one; null empties the slot.
// - Lists: Count returns the number of entries; Get takes an index compared
//   as unsigned (E_INVALIDARG past the end); Create makes a detached object
//   (numbered lists give it the owner's next counter value as id or index);
//   Add appends and takes a reference (E_POINTER for null, duplicates kept);
//   Remove drops the first entry equal to the pointer, S_FALSE when absent.
// - Channels, movies, movie items, marks, mark items and the medical
//   information answer QueryInterface for IHdpCommonRemark with their own
//   remark list, a separate object.
// - Passwords are plain in memory; only the file protects them.
// - A method that runs out of memory gives E_OUTOFMEMORY; a value it was
//   setting stays as it was.
//
// Threads: no locks; one thread at a time works on one document's model, different documents' models at once.

#include "platform/com/Unknown.h"
#include "platform/win/Records.h"

// A sub-object slot is empty.
inline constexpr HRESULT HDP_E_ABSENT = static_cast<HRESULT>(0x80041001);

struct IHdpMovie;
struct IHdpMark;

// One change to the content.
struct IHdpUpdateInfo : IUnknown {
  [[nodiscard]] virtual HRESULT GetTime(SYSTEMTIME* time) noexcept = 0;
  virtual HRESULT SetTime(const SYSTEMTIME* time) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetModifierName(LPCWSTR* name) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetModifierName(LPCWSTR name) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetModifierVersion(LPCWSTR* version) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetModifierVersion(LPCWSTR version) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetNote(LPCWSTR* note) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetNote(LPCWSTR note) noexcept = 0;

 protected:
  ~IHdpUpdateInfo() = default;
};
PLATFORM_INTERFACE_ID(IHdpUpdateInfo, "159C7507-4600-4D62-8CD8-460CD66740DB");

struct IHdpUpdateInfo2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetTimeUTC(SYSTEMTIME* time) noexcept = 0;
  virtual HRESULT SetTimeUTC(const SYSTEMTIME* time) noexcept = 0;

 protected:
  ~IHdpUpdateInfo2() = default;
};
PLATFORM_INTERFACE_ID(IHdpUpdateInfo2, "07A93854-7950-4D4A-985D-1A9C1DF43AA8");

// The recording as a whole. Local and UTC times are independent values.
struct IHdpContent : IUnknown {
  [[nodiscard]] virtual HRESULT GetId(LONG* id) noexcept = 0;
  virtual HRESULT SetId(LONG id) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetName(LPCWSTR* name) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetName(LPCWSTR name) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetStartTime(SYSTEMTIME* time) noexcept = 0;
  virtual HRESULT SetStartTime(const SYSTEMTIME* time) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetEndTime(SYSTEMTIME* time) noexcept = 0;
  virtual HRESULT SetEndTime(const SYSTEMTIME* time) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetUnitName(LPCWSTR* name) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetUnitName(LPCWSTR name) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetThumbnailFile(LPCWSTR* path) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetThumbnailFile(LPCWSTR path) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetCreatorName(LPCWSTR* name) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetCreatorName(LPCWSTR name) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetCreatorVersion(LPCWSTR* version) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetCreatorVersion(LPCWSTR version) noexcept = 0;
  virtual LONG GetUpdateInfoCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetUpdateInfo(LONG index, IHdpUpdateInfo** info) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateUpdateInfo(IHdpUpdateInfo** info) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddUpdateInfo(IHdpUpdateInfo* info) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveUpdateInfo(IHdpUpdateInfo* info) noexcept = 0;

 protected:
  ~IHdpContent() = default;
};
PLATFORM_INTERFACE_ID(IHdpContent, "B3ED0ADE-32D5-4079-9DA9-E77560A1BE5D");

struct IHdpContent2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetStartTimeUTC(SYSTEMTIME* time) noexcept = 0;
  virtual HRESULT SetStartTimeUTC(const SYSTEMTIME* time) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetEndTimeUTC(SYSTEMTIME* time) noexcept = 0;
  virtual HRESULT SetEndTimeUTC(const SYSTEMTIME* time) noexcept = 0;

 protected:
  ~IHdpContent2() = default;
};
PLATFORM_INTERFACE_ID(IHdpContent2, "A92F09E1-2327-410D-9798-B49DF5FBCDD4");

// One recording channel with its movies and marks.
struct IHdpChannel : IUnknown {
  [[nodiscard]] virtual HRESULT GetId(LONG* id) noexcept = 0;
  virtual HRESULT SetId(LONG id) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetName(LPCWSTR* name) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetName(LPCWSTR name) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetThumbnailFile(LPCWSTR* path) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetThumbnailFile(LPCWSTR path) noexcept = 0;
  virtual LONG GetMovieCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMovie(LONG index, IHdpMovie** movie) noexcept = 0;
  // The first movie in the list with that id; E_INVALIDARG when none has it.
  [[nodiscard]] virtual HRESULT FindMovie(LONG id, IHdpMovie** movie) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateMovie(IHdpMovie** movie) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddMovie(IHdpMovie* movie) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveMovie(IHdpMovie* movie) noexcept = 0;
  virtual LONG GetMarkCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMark(LONG index, IHdpMark** mark) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateMark(IHdpMark** mark) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddMark(IHdpMark* mark) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveMark(IHdpMark* mark) noexcept = 0;

 protected:
  ~IHdpChannel() = default;
};
PLATFORM_INTERFACE_ID(IHdpChannel, "0B1D4256-7556-43D8-87F8-2F958B606485");

struct IHdpChannel2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetMainChannelID(LONG* id) noexcept = 0;
  virtual HRESULT SetMainChannelID(LONG id) noexcept = 0;

 protected:
  ~IHdpChannel2() = default;
};
PLATFORM_INTERFACE_ID(IHdpChannel2, "2A3C2E59-7B6F-4E64-A8AD-93F8BCDE2EA6");

// The credentials of the share that holds the channel's media.
struct IHdpChannel3 : IUnknown {
  [[nodiscard]] virtual HRESULT GetUserName(LPCWSTR* name) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetUserName(LPCWSTR name) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetPassword(LPCWSTR* password) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPassword(LPCWSTR password) noexcept = 0;

 protected:
  ~IHdpChannel3() = default;
};
PLATFORM_INTERFACE_ID(IHdpChannel3, "BDF06939-0ACA-4C58-A68A-723AF25C9826");
