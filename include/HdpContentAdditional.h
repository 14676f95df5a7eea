#pragma once
// The additional information block of a document (protection mode, common,
// medical and DICOM information), the comments of the common information,
// and the remark lists that several model objects own.
//
// Threads: no locks; one thread at a time works on one document's model, different documents' models at once.

#include "HdpContent.h"

struct IHdpCommentInfo;
struct IHdpMedicalInfo;
struct IHdpDicomInfo;

// A free list of (index, name, value) records. Positions are compared as
// unsigned with the count; several records may share an index. Text
// pointers stay valid until their record is changed or removed.
struct IHdpCommonRemark : IUnknown {
  virtual LONG GetRemarkCount() noexcept = 0;
  // Each out argument may be null.
  [[nodiscard]] virtual HRESULT GetRemark(LONG position, LONG* index, LPCWSTR* name, LPCWSTR* value) noexcept = 0;
  // A null name or value leaves that text empty.
  [[nodiscard]] virtual HRESULT AddRemark(LONG index, LPCWSTR name, LPCWSTR value) noexcept = 0;
  // A null value removes the record at the position.
  [[nodiscard]] virtual HRESULT SetRemark(LONG position, LONG index, LPCWSTR name, LPCWSTR value) noexcept = 0;
  // Changes (or, with a null value, removes) every record with the index;
  // S_FALSE when none has it. Never adds a record.
  [[nodiscard]] virtual HRESULT UpdateRemarkByIndex(LONG index, LPCWSTR name, LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveRemark(LONG position) noexcept = 0;
  // S_FALSE when no record has the index.
  [[nodiscard]] virtual HRESULT RemoveRemarkByIndex(LONG index) noexcept = 0;

 protected:
  ~IHdpCommonRemark() = default;
};
PLATFORM_INTERFACE_ID(IHdpCommonRemark, "6B4AF853-3D0E-4429-AFB6-DE83D32978C9");

struct IHdpCommentInfo : IUnknown {
  [[nodiscard]] virtual HRESULT GetTime(SYSTEMTIME* time) noexcept = 0;
  virtual HRESULT SetTime(const SYSTEMTIME* time) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetAuthor(LPCWSTR* author) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAuthor(LPCWSTR author) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetComment(LPCWSTR* comment) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetComment(LPCWSTR comment) noexcept = 0;

 protected:
  ~IHdpCommentInfo() = default;
};
PLATFORM_INTERFACE_ID(IHdpCommentInfo, "22B01B24-F954-4BD0-B5AF-E97F49C83B34");

struct IHdpCommentInfo2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetTimeUTC(SYSTEMTIME* time) noexcept = 0;
  virtual HRESULT SetTimeUTC(const SYSTEMTIME* time) noexcept = 0;

 protected:
  ~IHdpCommentInfo2() = default;
};
PLATFORM_INTERFACE_ID(IHdpCommentInfo2, "39824848-846A-44EE-BDB9-0820772ED105");

struct IHdpCommonInfo : IUnknown {
  [[nodiscard]] virtual HRESULT GetPlace(LPCWSTR* place) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPlace(LPCWSTR place) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetStoragePeriod(LONG* period) noexcept = 0;
  // Null unsets the storage period.
  virtual HRESULT SetStoragePeriod(const LONG* period) noexcept = 0;

 protected:
  ~IHdpCommonInfo() = default;
};
PLATFORM_INTERFACE_ID(IHdpCommonInfo, "99AA7971-FD0D-4312-A80A-0343868A558A");

struct IHdpCommonInfo2 : IUnknown {
  virtual LONG GetCommentInfoCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetCommentInfo(LONG index, IHdpCommentInfo** comment) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateCommentInfo(IHdpCommentInfo** comment) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddCommentInfo(IHdpCommentInfo* comment) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveCommentInfo(IHdpCommentInfo* comment) noexcept = 0;

 protected:
  ~IHdpCommonInfo2() = default;
};
PLATFORM_INTERFACE_ID(IHdpCommonInfo2, "210CEA07-3F96-4E64-84E6-B970DA1A75ED");

// Create makes a detached object; Set attaches it; Remove empties the slot.
struct IHdpAdditionalInfo : IUnknown {
  [[nodiscard]] virtual HRESULT GetCommonInfo(IHdpCommonInfo** info) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateCommonInfo(IHdpCommonInfo** info) noexcept = 0;
  virtual HRESULT SetCommonInfo(IHdpCommonInfo* info) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveCommonInfo() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMedicalInfo(IHdpMedicalInfo** info) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateMedicalInfo(IHdpMedicalInfo** info) noexcept = 0;
  virtual HRESULT SetMedicalInfo(IHdpMedicalInfo* info) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveMedicalInfo() noexcept = 0;

 protected:
  ~IHdpAdditionalInfo() = default;
};
PLATFORM_INTERFACE_ID(IHdpAdditionalInfo, "F7E4829C-9E5A-4321-9D9C-7A5F6F8F208F");

// The protection mode of the block's texts in the file: 0 plain, 1 key
// text, 2 password; other values are kept as given. It is only a number in
// memory, where every text stays plain, and takes effect on saving.
struct IHdpAdditionalInfo2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetEncryption(LONG* mode) noexcept = 0;
  virtual HRESULT SetEncryption(LONG mode) noexcept = 0;

 protected:
  ~IHdpAdditionalInfo2() = default;
};
PLATFORM_INTERFACE_ID(IHdpAdditionalInfo2, "0E49A1CD-CEDD-4ECD-AF1E-56CD6DAAE2CE");

struct IHdpAdditionalInfo3 : IUnknown {
  [[nodiscard]] virtual HRESULT GetDicomInfo(IHdpDicomInfo** info) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateDicomInfo(IHdpDicomInfo** info) noexcept = 0;
  virtual HRESULT SetDicomInfo(IHdpDicomInfo* info) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveDicomInfo() noexcept = 0;

 protected:
  ~IHdpAdditionalInfo3() = default;
};
PLATFORM_INTERFACE_ID(IHdpAdditionalInfo3, "6A574BE3-F8C2-491E-9218-7B81C63A6D59");
