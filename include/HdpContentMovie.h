#pragma once
// Movies of a channel: movie items (one movie file each), the sections of a
// file, and the video and audio descriptions of a file.
//
// Threads: no locks; one thread at a time works on one document's model, different documents' models at once.

#include "HdpContent.h"

// IHdpMovie names the item type before its definition further down; signatures that only pass
// pointers need no more than this declaration.
struct IHdpMovieItem;

struct IHdpMovie : IUnknown {
  [[nodiscard]] virtual HRESULT GetId(LONG* id) noexcept = 0;
  virtual HRESULT SetId(LONG id) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMultiSaveID(LONG* id) noexcept = 0;
  virtual HRESULT SetMultiSaveID(LONG id) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetThumbnailFile(LPCWSTR* path) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetThumbnailFile(LPCWSTR path) noexcept = 0;
  virtual LONG GetMovieItemCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMovieItem(LONG index, IHdpMovieItem** item) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateMovieItem(IHdpMovieItem** item) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddMovieItem(IHdpMovieItem* item) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveMovieItem(IHdpMovieItem* item) noexcept = 0;

 protected:
  ~IHdpMovie() = default;
};
PLATFORM_INTERFACE_ID(IHdpMovie, "5933B471-EB8D-42B1-A512-F1539A334EBD");

struct IHdpMovie2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetType(LPCWSTR* type) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetType(LPCWSTR type) noexcept = 0;

 protected:
  ~IHdpMovie2() = default;
};
PLATFORM_INTERFACE_ID(IHdpMovie2, "F566DEA9-3F05-477C-B8B4-E6930701F695");

struct IHdpVideo : IUnknown {
  [[nodiscard]] virtual HRESULT GetFormat(LPCWSTR* format) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetFormat(LPCWSTR format) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetFrameRate(double* rate) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetFrameRate(double rate) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetBitRate(LONG* rate) noexcept = 0;
  virtual HRESULT SetBitRate(LONG rate) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetSize(SIZE* size) noexcept = 0;
  virtual HRESULT SetSize(SIZE size) noexcept = 0;
  // Horizontal in cx, vertical in cy (16 and 9, say).
  [[nodiscard]] virtual HRESULT GetAspectRatio(SIZE* ratio) noexcept = 0;
  virtual HRESULT SetAspectRatio(SIZE ratio) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetScanMode(LPCWSTR* mode) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScanMode(LPCWSTR mode) noexcept = 0;

 protected:
  ~IHdpVideo() = default;
};
PLATFORM_INTERFACE_ID(IHdpVideo, "CC0EAFC5-89D4-41CC-AF07-86D4EDF1868F");

struct IHdpVideo2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetStereoscopics(LPCWSTR* format) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetStereoscopics(LPCWSTR format) noexcept = 0;

 protected:
  ~IHdpVideo2() = default;
};
PLATFORM_INTERFACE_ID(IHdpVideo2, "0D935440-A883-41E3-B6C2-38FF68F422EB");

struct IHdpAudio : IUnknown {
  [[nodiscard]] virtual HRESULT GetFormat(LPCWSTR* format) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetFormat(LPCWSTR format) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetBitRate(LONG* rate) noexcept = 0;
  virtual HRESULT SetBitRate(LONG rate) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetChannelNum(LONG* channels) noexcept = 0;
  virtual HRESULT SetChannelNum(LONG channels) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetSamplingBit(LONG* bits) noexcept = 0;
  virtual HRESULT SetSamplingBit(LONG bits) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetSamplingRate(LONG* rate) noexcept = 0;
  virtual HRESULT SetSamplingRate(LONG rate) noexcept = 0;

 protected:
  ~IHdpAudio() = default;
};
PLATFORM_INTERFACE_ID(IHdpAudio, "2D39C4DE-3298-4B3A-9C97-EEFCD07AF299");

struct IHdpMovieItem : IUnknown {
  [[nodiscard]] virtual HRESULT GetIndex(LONG* index) noexcept = 0;
  virtual HRESULT SetIndex(LONG index) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetThumbnailFile(LPCWSTR* path) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetThumbnailFile(LPCWSTR path) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMovieFile(LPCWSTR* path) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetMovieFile(LPCWSTR path) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetTime(SYSTEMTIME* time) noexcept = 0;
  virtual HRESULT SetTime(const SYSTEMTIME* time) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetDuration(LONG* duration) noexcept = 0;
  virtual HRESULT SetDuration(LONG duration) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetFrameCount(LONG* count) noexcept = 0;
  virtual HRESULT SetFrameCount(LONG count) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetFormat(LPCWSTR* format) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetFormat(LPCWSTR format) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetVideo(IHdpVideo** video) noexcept = 0;
  // A detached description; SetVideo attaches it.
  [[nodiscard]] virtual HRESULT CreateVideo(IHdpVideo** video) noexcept = 0;
  // Null empties the slot: there is no RemoveVideo.
  virtual HRESULT SetVideo(IHdpVideo* video) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetAudio(IHdpAudio** audio) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateAudio(IHdpAudio** audio) noexcept = 0;
  virtual HRESULT SetAudio(IHdpAudio* audio) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveAudio() noexcept = 0;

 protected:
  ~IHdpMovieItem() = default;
};
PLATFORM_INTERFACE_ID(IHdpMovieItem, "1FB0F61D-1342-427C-A672-3EB94C522965");

struct IHdpMovieItem2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetUserName(LPCWSTR* name) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetUserName(LPCWSTR name) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetPassword(LPCWSTR* password) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPassword(LPCWSTR password) noexcept = 0;

 protected:
  ~IHdpMovieItem2() = default;
};
PLATFORM_INTERFACE_ID(IHdpMovieItem2, "2BBDDE79-D6F5-4EBB-8CD7-43DD73D01415");

struct IHdpMovieFileSection;

struct IHdpMovieItem3 : IUnknown {
  virtual LONG GetSectionCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetSection(LONG index, IHdpMovieFileSection** section) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateSection(IHdpMovieFileSection** section) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddSection(IHdpMovieFileSection* section) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveSection(IHdpMovieFileSection* section) noexcept = 0;

 protected:
  ~IHdpMovieItem3() = default;
};
PLATFORM_INTERFACE_ID(IHdpMovieItem3, "A4E7A886-E0C6-41D9-B3FD-B40CD11DF1A8");

struct IHdpMovieItem4 : IUnknown {
  [[nodiscard]] virtual HRESULT GetTimeUTC(SYSTEMTIME* time) noexcept = 0;
  virtual HRESULT SetTimeUTC(const SYSTEMTIME* time) noexcept = 0;

 protected:
  ~IHdpMovieItem4() = default;
};
PLATFORM_INTERFACE_ID(IHdpMovieItem4, "5A4F66C2-8B31-4361-A4A4-64CE79FC96E8");

// A part of a movie file, by time and by frame.
struct IHdpMovieFileSection : IUnknown {
  [[nodiscard]] virtual HRESULT GetIndex(LONG* index) noexcept = 0;
  virtual HRESULT SetIndex(LONG index) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetTime(SYSTEMTIME* time) noexcept = 0;
  virtual HRESULT SetTime(const SYSTEMTIME* time) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetInOutTime(LONG* in, LONG* out) noexcept = 0;
  virtual HRESULT SetInOutTime(LONG in, LONG out) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetInOutFrame(LONG* in, LONG* out) noexcept = 0;
  virtual HRESULT SetInOutFrame(LONG in, LONG out) noexcept = 0;

 protected:
  ~IHdpMovieFileSection() = default;
};
PLATFORM_INTERFACE_ID(IHdpMovieFileSection, "88A27535-B804-43D1-AA1E-F071CA788021");

struct IHdpMovieFileSection2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetTimeUTC(SYSTEMTIME* time) noexcept = 0;
  virtual HRESULT SetTimeUTC(const SYSTEMTIME* time) noexcept = 0;

 protected:
  ~IHdpMovieFileSection2() = default;
};
PLATFORM_INTERFACE_ID(IHdpMovieFileSection2, "A34E0681-F63C-4B18-93E8-E1561257C99D");
