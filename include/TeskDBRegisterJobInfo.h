#pragma once
// The job description: the in-memory form of one encode job, filled by its
// caller and read by the job registration or by the encode exporter, which
// carries its export jobs in it without any database. Objects come from the
// job database server (TeskDBJobRegister.h); a job makes its sources,
// network connections and registration records.
//
// Results: S_OK unless noted. Null pointers, an index outside 0 to count-1,
// a composite type outside 0 to 5 and a text that does not fit its
// 1024-unit field with its terminator give E_INVALIDARG and change nothing
// (out values stay unwritten). Text getters return a pointer into the
// object, valid until that text is set again or the object goes. Listed
// objects are held with a reference of the list; getters hand them out with
// an added reference.
//
// Threads: no locks; one job and its sub-objects are used by one thread at a
// time, different jobs at once; only reference counts are atomic.

#include "RovaAudioChannelMapping.h"
#include "platform/com/Unknown.h"

// Every text of a job description is held in a field of this many units,
// its terminator included.
constexpr int TESK_JOB_TEXT_LENGTH = 1024;

// The kept rectangle of a source in source pixels, right and bottom
// exclusive. Callers may append fields of their own; only these six are read.
struct _TeskEncCrop {
  INT use = 0;  // non-zero crops
  INT left = -1;
  INT top = -1;
  INT right = -1;
  INT bottom = -1;
  INT fit = 1;  // a small mode code, stored as one byte
};

// The kinds of overlay or mask a composite is.
enum TeskEncCompositeType : INT {
  TeskEncComposite_ImageFile = 0,
  TeskEncComposite_BlackMask = 1,
  TeskEncComposite_WhiteMask = 2,
  TeskEncComposite_GrayMask = 3,
  TeskEncComposite_MosaicMask = 4,
  TeskEncComposite_OtherMask = 5,
};

// One overlay or mask of a source; a fresh record holds the values below.
struct _TeskEncComposite {
  INT type = -1;                            // a TeskEncCompositeType
  wchar_t path[TESK_JOB_TEXT_LENGTH] = {};  // the image file of an image overlay
  INT x = -1;
  INT y = -1;
  INT w = -1;
  INT h = -1;
  INT fit = 1;          // placement mode, stored as one byte
  INT layer_index = 0;  // stacking position
  INT opacity = 100;    // percent, stored as one byte
  INT64 in = -1;        // 27 MHz ticks
  INT64 out = -1;
};

struct TeskEncCompositeWithTiming : _TeskEncComposite {
  INT timing = 0;  // chosen by the caller and stored with the composite as one byte
};

// The timing code of a composite added without one.
constexpr INT TESK_DEFAULT_COMPOSITE_TIMING = 50;

// One thumbnail request of a source.
struct _TeskEncThumbnail {
  wchar_t path[TESK_JOB_TEXT_LENGTH] = {};
  INT width = 0;
  INT height = 0;
  INT extra = 0;     // copied with the record, never stored in the database
  INT64 offset = 0;  // 27 MHz ticks
  INT64 span = 0;
};

struct ITeskDBRegisterSourceInfo;
struct ITeskDBRegisterNetConnectionInfo;
struct ITeskDBRegisterSovRegistrationInfo;

struct ITeskDBRegisterJobInfo : IUnknown {
  [[nodiscard]] virtual HRESULT SetName(LPCWSTR name) noexcept = 0;
  virtual LPCWSTR GetName() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetComment(LPCWSTR comment) noexcept = 0;
  virtual LPCWSTR GetComment() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetUserData(LPCWSTR userData) noexcept = 0;
  virtual LPCWSTR GetUserData() noexcept = 0;
  // The format table code of the chosen preset and its id in that table;
  // both -1 on a new job.
  virtual HRESULT SetEncoder(INT table, INT id) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetEncoder(INT* table, INT* id) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetDestination(LPCWSTR path, INT overwrite) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetDestination(LPCWSTR* path, INT* overwrite) noexcept = 0;
  // A new empty source, not yet added to the job.
  [[nodiscard]] virtual HRESULT CreateSourceInfo(ITeskDBRegisterSourceInfo** source) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddSourceInfo(ITeskDBRegisterSourceInfo* source) noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearSourceInfo() noexcept = 0;
  virtual INT GetSourceInfoCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetSourceInfo(INT index, ITeskDBRegisterSourceInfo** source) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateNetConnectionInfo(ITeskDBRegisterNetConnectionInfo** connection) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddNetConnectionInfo(ITeskDBRegisterNetConnectionInfo* connection) noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearNetConnectionInfo() noexcept = 0;
  virtual INT GetNetConnectionInfoCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetNetConnectionInfo(INT index,
                                                     ITeskDBRegisterNetConnectionInfo** connection) noexcept = 0;
  // Post actions in execution order, each a post-action table code (0
  // generic, 1 FTP, 2 file copy, 3 content-server registration) and an id.
  [[nodiscard]] virtual HRESULT AddPostAction(INT table, INT id) noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearPostActions() noexcept = 0;
  virtual INT GetPostActionCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetPostAction(INT index, INT* table, INT* id) noexcept = 0;

 protected:
  ~ITeskDBRegisterJobInfo() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBRegisterJobInfo, "A869330F-CBA1-45F8-83EF-A996CC10BDD2");

struct ITeskDBRegisterJobInfo2 : IUnknown {
  // Ids of network connections the database already holds.
  [[nodiscard]] virtual HRESULT AddNetConnectionId(INT id) noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearNetConnectionIds() noexcept = 0;
  virtual INT GetNetConnectionIdCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetNetConnectionId(INT index, INT* id) noexcept = 0;
  // A new empty registration record, not yet attached.
  [[nodiscard]] virtual HRESULT CreateSovRegistrationInfo(
      ITeskDBRegisterSovRegistrationInfo** registration) noexcept = 0;
  // Replaces the held record; null removes it.
  [[nodiscard]] virtual HRESULT SetSovRegistrationInfo(ITeskDBRegisterSovRegistrationInfo* registration) noexcept = 0;
  // E_FAIL when no record is held.
  [[nodiscard]] virtual HRESULT GetSovRegistrationInfo(ITeskDBRegisterSovRegistrationInfo** registration) noexcept = 0;

 protected:
  ~ITeskDBRegisterJobInfo2() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBRegisterJobInfo2, "9900F64D-94A8-4A4A-8B84-AA9906C78E34");

// Files related to the job's sources.
struct ITeskDBRegisterJobInfo3 : IUnknown {
  [[nodiscard]] virtual HRESULT AddRelationalFile(LPCWSTR path, INT useFileCopy) noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearRelationalFiles() noexcept = 0;
  virtual INT GetRelationalFileCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetRelationalFile(INT index, LPCWSTR* path, INT* useFileCopy) noexcept = 0;

 protected:
  ~ITeskDBRegisterJobInfo3() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBRegisterJobInfo3, "4D135DD8-0ED3-4559-86B6-929E0ED7DCD8");

// One source file; its place in the job's list is its file index.
struct ITeskDBRegisterSourceInfo : IUnknown {
  [[nodiscard]] virtual HRESULT SetFilePath(LPCWSTR path) noexcept = 0;
  virtual LPCWSTR GetFilePath() noexcept = 0;
  // 27 MHz ticks, -1 for not set.
  virtual HRESULT SetInOut(INT64 in, INT64 out) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetInOut(INT64* in, INT64* out) noexcept = 0;

 protected:
  ~ITeskDBRegisterSourceInfo() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBRegisterSourceInfo, "8B278940-1254-45A9-A53B-2F4864DE9557");

struct ITeskDBRegisterSourceCropInfo : IUnknown {
  [[nodiscard]] virtual HRESULT SetCrop(const _TeskEncCrop* crop) noexcept = 0;
  // The source's own record, valid while the source lives.
  [[nodiscard]] virtual HRESULT GetCrop(_TeskEncCrop** crop) noexcept = 0;

 protected:
  ~ITeskDBRegisterSourceCropInfo() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBRegisterSourceCropInfo, "8B33BA24-8FB1-4C85-B760-57F9CE0CA6F7");

struct ITeskDBRegisterSourceAudioChannelMappingInfo : IUnknown {
  [[nodiscard]] virtual HRESULT SetAudioChannelMapping(const RovaAudioChannelMapping* mapping) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetAudioChannelMapping(RovaAudioChannelMapping** mapping) noexcept = 0;

 protected:
  ~ITeskDBRegisterSourceAudioChannelMappingInfo() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBRegisterSourceAudioChannelMappingInfo, "675A964A-56A3-4887-867A-4AE4BC38E011");

// The records a source holds stay in place while the source or any pointer
// handed out is in use: adding more never moves them.
struct ITeskDBRegisterSourceCompositeInfo : IUnknown {
  virtual INT GetCompositeCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetComposite(INT index, _TeskEncComposite** composite) noexcept = 0;
  // Adds a copy with timing code TESK_DEFAULT_COMPOSITE_TIMING.
  [[nodiscard]] virtual HRESULT AddComposite(const _TeskEncComposite* composite) noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearComposites() noexcept = 0;

 protected:
  ~ITeskDBRegisterSourceCompositeInfo() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBRegisterSourceCompositeInfo, "5D18CF8E-4FD1-4281-854C-99DE0DD39741");

struct ITeskDBRegisterSourceCompositeWithTimingInfo : IUnknown {
  [[nodiscard]] virtual HRESULT GetCompositeWithTiming(INT index, _TeskEncComposite** composite,
                                                       INT* timing) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddCompositeWithTiming(const _TeskEncComposite* composite, INT timing) noexcept = 0;

 protected:
  ~ITeskDBRegisterSourceCompositeWithTimingInfo() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBRegisterSourceCompositeWithTimingInfo, "9C9F961C-BF4B-4F74-B6B4-B1D048B50CB7");

struct ITeskDBRegisterSourceThumbnailInfo : IUnknown {
  virtual INT GetThumbnailCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetThumbnail(INT index, _TeskEncThumbnail** thumbnail) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddThumbnail(const _TeskEncThumbnail* thumbnail) noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearThumbnails() noexcept = 0;

 protected:
  ~ITeskDBRegisterSourceThumbnailInfo() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBRegisterSourceThumbnailInfo, "30883D6B-ECF3-4F26-8F33-E313C30924A2");

// A network share the job needs. The host is a server name or a UNC path
// ("\\server\share\folder"). The password is plain text in memory; the
// registration enciphers it, and nothing logs it.
struct ITeskDBRegisterNetConnectionInfo : IUnknown {
  [[nodiscard]] virtual HRESULT SetConnection(LPCWSTR host, LPCWSTR user, LPCWSTR password) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetConnection(LPCWSTR* host, LPCWSTR* user, LPCWSTR* password) noexcept = 0;

 protected:
  ~ITeskDBRegisterNetConnectionInfo() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBRegisterNetConnectionInfo, "E5B534E9-A764-4C0E-A651-2D57810FA2AC");

// The registration of the job's result with the content server: six texts,
// empty at creation, stored unchanged.
struct ITeskDBRegisterSovRegistrationInfo : IUnknown {
  [[nodiscard]] virtual HRESULT SetHdxFilePath(LPCWSTR text) noexcept = 0;
  virtual LPCWSTR GetHdxFilePath() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRecId(LPCWSTR text) noexcept = 0;
  virtual LPCWSTR GetRecId() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetServerAddr(LPCWSTR text) noexcept = 0;
  virtual LPCWSTR GetServerAddr() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetUserCode(LPCWSTR text) noexcept = 0;
  virtual LPCWSTR GetUserCode() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetTicket(LPCWSTR text) noexcept = 0;
  virtual LPCWSTR GetTicket() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAdditionalOption(LPCWSTR text) noexcept = 0;
  virtual LPCWSTR GetAdditionalOption() noexcept = 0;

 protected:
  ~ITeskDBRegisterSovRegistrationInfo() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBRegisterSovRegistrationInfo, "63D8594A-7332-4090-BA57-4F62424B1590");
