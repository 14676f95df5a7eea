#pragma once
// Movies of a channel: movie items (one movie file each), the sections of a
// file, and the video and audio descriptions of a file.
//
// Threads: no locks; one thread at a time works on one document's model, different documents' models at once.

#include "HdpContent.h"

struct IHdpMovieItem;

struct IHdpMovie : IUnknown {
  [[nodiscard]] virtual HRESULT GetId(LONG* id) = 0;
  virtual HRESULT SetId(LONG id) = 0;
  [[nodiscard]] virtual HRESULT GetMultiSaveID(LONG* id) = 0;
  virtual HRESULT SetMultiSaveID(LONG id) = 0;
  [[nodiscard]] virtual HRESULT GetThumbnailFile(LPCWSTR* path) = 0;
  [[nodiscard]] virtual HRESULT SetThumbnailFile(LPCWSTR path) = 0;
  virtual LONG GetMovieItemCount() = 0;
  [[nodiscard]] virtual HRESULT GetMovieItem(LONG index, IHdpMovieItem** item) = 0;
  [[nodiscard]] virtual HRESULT CreateMovieItem(IHdpMovieItem** item) = 0;
  [[nodiscard]] virtual HRESULT AddMovieItem(IHdpMovieItem* item) = 0;
  [[nodiscard]] virtual HRESULT RemoveMovieItem(IHdpMovieItem* item) = 0;

 protected:
  ~IHdpMovie() = default;
};
PLATFORM_INTERFACE_ID(IHdpMovie, "5933B471-EB8D-42B1-A512-F1539A334EBD");

struct IHdpMovie2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetType(LPCWSTR* type) = 0;
  [[nodiscard]] virtual HRESULT SetType(LPCWSTR type) = 0;

 protected:
  ~IHdpMovie2() = default;
};
PLATFORM_INTERFACE_ID(IHdpMovie2, "F566DEA9-3F05-477C-B8B4-E6930701F695");

struct IHdpVideo : IUnknown {
  [[nodiscard]] virtual HRESULT GetFormat(LPCWSTR* format) = 0;
  [[nodiscard]] virtual HRESULT SetFormat(LPCWSTR format) = 0;
  [[nodiscard]] virtual HRESULT GetFrameRate(double* rate) = 0;
  [[nodiscard]] virtual HRESULT SetFrameRate(double rate) = 0;
  [[nodiscard]] virtual HRESULT GetBitRate(LONG* rate) = 0;
  virtual HRESULT SetBitRate(LONG rate) = 0;
  [[nodiscard]] virtual HRESULT GetSize(SIZE* size) = 0;
  virtual HRESULT SetSize(SIZE size) = 0;
  // Horizontal in cx, vertical in cy (16 and 9, say).
  [[nodiscard]] virtual HRESULT GetAspectRatio(SIZE* ratio) = 0;
  virtual HRESULT SetAspectRatio(SIZE ratio) = 0;
  [[nodiscard]] virtual HRESULT GetScanMode(LPCWSTR* mode) = 0;
  [[nodiscard]] virtual HRESULT SetScanMode(LPCWSTR mode) = 0;

 protected:
  ~IHdpVideo() = default;
};
PLATFORM_INTERFACE_ID(IHdpVideo, "CC0EAFC5-89D4-41CC-AF07-86D4EDF1868F");

struct IHdpVideo2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetStereoscopics(LPCWSTR* format) = 0;
  [[nodiscard]] virtual HRESULT SetStereoscopics(LPCWSTR format) = 0;

 protected:
  ~IHdpVideo2() = default;
};
PLATFORM_INTERFACE_ID(IHdpVideo2, "0D935440-A883-41E3-B6C2-38FF68F422EB");

struct IHdpAudio : IUnknown {
  [[nodiscard]] virtual HRESULT GetFormat(LPCWSTR* format) = 0;
  [[nodiscard]] virtual HRESULT SetFormat(LPCWSTR format) = 0;
  [[nodiscard]] virtual HRESULT GetBitRate(LONG* rate) = 0;
  virtual HRESULT SetBitRate(LONG rate) = 0;
  [[nodiscard]] virtual HRESULT GetChannelNum(LONG* channels) = 0;
  virtual HRESULT SetChannelNum(LONG channels) = 0;
  [[nodiscard]] virtual HRESULT GetSamplingBit(LONG* bits) = 0;
  virtual HRESULT SetSamplingBit(LONG bits) = 0;
  [[nodiscard]] virtual HRESULT GetSamplingRate(LONG* rate) = 0;
  virtual HRESULT SetSamplingRate(LONG rate) = 0;

 protected:
  ~IHdpAudio() = default;
};
PLATFORM_INTERFACE_ID(IHdpAudio, "2D39C4DE-3298-4B3A-9C97-EEFCD07AF299");

struct IHdpMovieItem : IUnknown {
  [[nodiscard]] virtual HRESULT GetIndex(LONG* index) = 0;
  virtual HRESULT SetIndex(LONG index) = 0;
  [[nodiscard]] virtual HRESULT GetThumbnailFile(LPCWSTR* path) = 0;
  [[nodiscard]] virtual HRESULT SetThumbnailFile(LPCWSTR path) = 0;
  [[nodiscard]] virtual HRESULT GetMovieFile(LPCWSTR* path) = 0;
  [[nodiscard]] virtual HRESULT SetMovieFile(LPCWSTR path) = 0;
  [[nodiscard]] virtual HRESULT GetTime(SYSTEMTIME* time) = 0;
  virtual HRESULT SetTime(const SYSTEMTIME* time) = 0;
  [[nodiscard]] virtual HRESULT GetDuration(LONG* duration) = 0;
  virtual HRESULT SetDuration(LONG duration) = 0;
  [[nodiscard]] virtual HRESULT GetFrameCount(LONG* count) = 0;
  virtual HRESULT SetFrameCount(LONG count) = 0;
  [[nodiscard]] virtual HRESULT GetFormat(LPCWSTR* format) = 0;
  [[nodiscard]] virtual HRESULT SetFormat(LPCWSTR format) = 0;
  [[nodiscard]] virtual HRESULT GetVideo(IHdpVideo** video) = 0;
  // A detached description; SetVideo attaches it.
  [[nodiscard]] virtual HRESULT CreateVideo(IHdpVideo** video) = 0;
  // Null empties the slot: there is no RemoveVideo.
  virtual HRESULT SetVideo(IHdpVideo* video) = 0;
  [[nodiscard]] virtual HRESULT GetAudio(IHdpAudio** audio) = 0;
  [[nodiscard]] virtual HRESULT CreateAudio(IHdpAudio** audio) = 0;
  virtual HRESULT SetAudio(IHdpAudio* audio) = 0;
  [[nodiscard]] virtual HRESULT RemoveAudio() = 0;

 protected:
  ~IHdpMovieItem() = default;
};
PLATFORM_INTERFACE_ID(IHdpMovieItem, "1FB0F61D-1342-427C-A672-3EB94C522965");

struct IHdpMovieItem2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetUserName(LPCWSTR* name) = 0;
  [[nodiscard]] virtual HRESULT SetUserName(LPCWSTR name) = 0;
  [[nodiscard]] virtual HRESULT GetPassword(LPCWSTR* password) = 0;
  [[nodiscard]] virtual HRESULT SetPassword(LPCWSTR password) = 0;

 protected:
  ~IHdpMovieItem2() = default;
};
PLATFORM_INTERFACE_ID(IHdpMovieItem2, "2BBDDE79-D6F5-4EBB-8CD7-43DD73D01415");

struct IHdpMovieFileSection;

struct IHdpMovieItem3 : IUnknown {
  virtual LONG GetSectionCount() = 0;
  [[nodiscard]] virtual HRESULT GetSection(LONG index, IHdpMovieFileSection** section) = 0;
  [[nodiscard]] virtual HRESULT CreateSection(IHdpMovieFileSection** section) = 0;
  [[nodiscard]] virtual HRESULT AddSection(IHdpMovieFileSection* section) = 0;
  [[nodiscard]] virtual HRESULT RemoveSection(IHdpMovieFileSection* section) = 0;

 protected:
  ~IHdpMovieItem3() = default;
};
PLATFORM_INTERFACE_ID(IHdpMovieItem3, "A4E7A886-E0C6-41D9-B3FD-B40CD11DF1A8");

struct IHdpMovieItem4 : IUnknown {
  [[nodiscard]] virtual HRESULT GetTimeUTC(SYSTEMTIME* time) = 0;
  virtual HRESULT SetTimeUTC(const SYSTEMTIME* time) = 0;

 protected:
  ~IHdpMovieItem4() = default;
};
PLATFORM_INTERFACE_ID(IHdpMovieItem4, "5A4F66C2-8B31-4361-A4A4-64CE79FC96E8");

// A part of a movie file, by time and by frame.
struct IHdpMovieFileSection : IUnknown {
  [[nodiscard]] virtual HRESULT GetIndex(LONG* index) = 0;
  virtual HRESULT SetIndex(LONG index) = 0;
  [[nodiscard]] virtual HRESULT GetTime(SYSTEMTIME* time) = 0;
  virtual HRESULT SetTime(const SYSTEMTIME* time) = 0;
  [[nodiscard]] virtual HRESULT GetInOutTime(LONG* in, LONG* out) = 0;
  virtual HRESULT SetInOutTime(LONG in, LONG out) = 0;
  [[nodiscard]] virtual HRESULT GetInOutFrame(LONG* in, LONG* out) = 0;
  virtual HRESULT SetInOutFrame(LONG in, LONG out) = 0;

 protected:
  ~IHdpMovieFileSection() = default;
};
PLATFORM_INTERFACE_ID(IHdpMovieFileSection, "88A27535-B804-43D1-AA1E-F071CA788021");

struct IHdpMovieFileSection2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetTimeUTC(SYSTEMTIME* time) = 0;
  virtual HRESULT SetTimeUTC(const SYSTEMTIME* time) = 0;

 protected:
  ~IHdpMovieFileSection2() = default;
};
PLATFORM_INTERFACE_ID(IHdpMovieFileSection2, "A34E0681-F63C-4B18-93E8-E1561257C99D");
