/*
 * Declares the interfaces through which a channel's marks are built and read. The objects form a
 * tree: a mark lists mark items and a mark item lists links, and both levels are filled by the
 * same steps of create, set values, add. The numbered interfaces derive from IUnknown and not from
 * the one they extend, so a caller gets from one to another with QueryInterface, never with a
 * cast. References handed out belong to the caller, who ends them with Release.
 */
#pragma once
// Marks of a channel: mark items (one still image each) and the links from
// a mark item into a movie.
//
// Threads: no locks; one thread at a time works on one document's model, different documents' models at once.

#include "HdpContent.h"

// Declared ahead because the interfaces below use pointers to these types before their
// definitions.
struct IHdpMarkItem;
struct IHdpLinkedMovie;

struct IHdpMark : IUnknown {
  [[nodiscard]] virtual HRESULT GetId(LONG* id) noexcept = 0;
  virtual HRESULT SetId(LONG id) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMultiSaveID(LONG* id) noexcept = 0;
  virtual HRESULT SetMultiSaveID(LONG id) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetType(LPCWSTR* type) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetType(LPCWSTR type) noexcept = 0;
  virtual LONG GetMarkItemCount() noexcept = 0;
  // The unsigned comparison also catches negative positions: -1 becomes 4294967295, which is past
  // the end of the list.
  [[nodiscard]] virtual HRESULT GetMarkItem(LONG index, IHdpMarkItem** item) noexcept = 0;
  // The new item isn't in the list yet. Until AddMarkItem is called with it, GetMarkItemCount
  // doesn't include it, and releasing it discards it.
  [[nodiscard]] virtual HRESULT CreateMarkItem(IHdpMarkItem** item) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddMarkItem(IHdpMarkItem* item) noexcept = 0;
  // Matches the pointer, not the content. An item that was added twice stays listed once after one
  // call.
  [[nodiscard]] virtual HRESULT RemoveMarkItem(IHdpMarkItem* item) noexcept = 0;

 protected:
  // Protected and not virtual, so deleting through an interface pointer doesn't compile; an
  // object's lifetime ends through Release.
  ~IHdpMark() = default;
};
PLATFORM_INTERFACE_ID(IHdpMark, "4B6123F4-DD6B-4F1D-ABED-3FD7EBC3B3A1");

struct IHdpMarkItem : IUnknown {
  [[nodiscard]] virtual HRESULT GetIndex(LONG* index) noexcept = 0;
  virtual HRESULT SetIndex(LONG index) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMarkFile(LPCWSTR* path) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetMarkFile(LPCWSTR path) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetTime(SYSTEMTIME* time) noexcept = 0;
  virtual HRESULT SetTime(const SYSTEMTIME* time) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetFormat(LPCWSTR* format) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetFormat(LPCWSTR format) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetQuality(LPCWSTR* quality) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetQuality(LPCWSTR quality) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetSize(SIZE* size) noexcept = 0;
  // Passed by value, so a size can be replaced but not unset again, unlike the texts and the time.
  virtual HRESULT SetSize(SIZE size) noexcept = 0;
  virtual LONG GetLinkedMovieCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetLinkedMovie(LONG index, IHdpLinkedMovie** link) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateLinkedMovie(IHdpLinkedMovie** link) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddLinkedMovie(IHdpLinkedMovie* link) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveLinkedMovie(IHdpLinkedMovie* link) noexcept = 0;

 protected:
  ~IHdpMarkItem() = default;
};
PLATFORM_INTERFACE_ID(IHdpMarkItem, "82DF64A2-35D9-4EFB-AB10-DFC47FFD2A09");

struct IHdpMarkItem2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetStereoImageType(LPCWSTR* type) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetStereoImageType(LPCWSTR type) noexcept = 0;

 protected:
  ~IHdpMarkItem2() = default;
};
PLATFORM_INTERFACE_ID(IHdpMarkItem2, "5B6BA35C-ACBD-4DBA-BC48-A2A22E04EC00");

// Both texts start out empty and can't be unset: clear one with an empty text, since null is
// refused with E_POINTER.
struct IHdpMarkItem3 : IUnknown {
  [[nodiscard]] virtual HRESULT GetUserName(LPCWSTR* name) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetUserName(LPCWSTR name) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetPassword(LPCWSTR* password) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPassword(LPCWSTR password) noexcept = 0;

 protected:
  ~IHdpMarkItem3() = default;
};
PLATFORM_INTERFACE_ID(IHdpMarkItem3, "2D6D52E5-ACE4-4606-AEA3-BD9A2DAB6D5E");

struct IHdpMarkItem4 : IUnknown {
  // Fails with E_FAIL while no type is set, so a stored 0 stays distinct from no type at all.
  [[nodiscard]] virtual HRESULT GetMarkType(LONG* type) noexcept = 0;
  // Null unsets the mark type.
  virtual HRESULT SetMarkType(const LONG* type) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMarkComment(LPCWSTR* comment) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetMarkComment(LPCWSTR comment) noexcept = 0;

 protected:
  ~IHdpMarkItem4() = default;
};
PLATFORM_INTERFACE_ID(IHdpMarkItem4, "DE2435DE-55A4-4D44-B0B4-A6386F7E0E4B");

struct IHdpMarkItem5 : IUnknown {
  [[nodiscard]] virtual HRESULT GetTimeUTC(SYSTEMTIME* time) noexcept = 0;
  virtual HRESULT SetTimeUTC(const SYSTEMTIME* time) noexcept = 0;

 protected:
  ~IHdpMarkItem5() = default;
};
PLATFORM_INTERFACE_ID(IHdpMarkItem5, "6D4C3DD9-FEF4-40ED-A177-91ACAAF78B81");

// A position in a movie of the content. Nothing checks that the movie or
// its item exists.
struct IHdpLinkedMovie : IUnknown {
  // The movie id and its item index (-1: no item index), set together.
  [[nodiscard]] virtual HRESULT GetIdAndIndex(LONG* id, LONG* index) noexcept = 0;
  // To change only one of the two, read the pair first and pass the other back. An id of 7 with
  // index -1 names movie 7 without naming one of its items.
  virtual HRESULT SetIdAndIndex(LONG id, LONG index) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetTimeOffset(LONG* offset) noexcept = 0;
  virtual HRESULT SetTimeOffset(LONG offset) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetFrameOffset(LONG* offset) noexcept = 0;
  virtual HRESULT SetFrameOffset(LONG offset) noexcept = 0;

 protected:
  ~IHdpLinkedMovie() = default;
};
PLATFORM_INTERFACE_ID(IHdpLinkedMovie, "EB3B7AFE-ADFD-415B-B0D0-00B5868AA6CF");

struct IHdpLinkedMovie2 : IUnknown {
  // The section values have their own setters, so changing the movie through SetIdAndIndex calls
  // for setting these separately where they no longer fit.
  [[nodiscard]] virtual HRESULT GetSectionIndex(LONG* index) noexcept = 0;
  virtual HRESULT SetSectionIndex(LONG index) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetSectionTimeOffset(LONG* offset) noexcept = 0;
  virtual HRESULT SetSectionTimeOffset(LONG offset) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetSectionFrameOffset(LONG* offset) noexcept = 0;
  virtual HRESULT SetSectionFrameOffset(LONG offset) noexcept = 0;
  // 1 active, 2 inactive; other values are kept as given.
  [[nodiscard]] virtual HRESULT GetLinkedMovieStatus(LONG* status) noexcept = 0;
  virtual HRESULT SetLinkedMovieStatus(LONG status) noexcept = 0;

 protected:
  ~IHdpLinkedMovie2() = default;
};
PLATFORM_INTERFACE_ID(IHdpLinkedMovie2, "7D60CD4E-BA82-4BA4-8EC7-F9D65CFCBA91");
