#pragma once
// The job server's post actions: what it may do with a finished output.
// Post actions and their lists are read-only snapshots of the database.
//
// Threads: no locks; a finished object may be read from any thread, and
// only reference counts change.

#include "platform/com/Unknown.h"

// The post-action kinds, each with a table of its own.
enum TeskPostActionTable : INT {
  TeskPostAction_Generic = 0,
  TeskPostAction_Ftp = 1,
  TeskPostAction_FileCopy = 2,
  TeskPostAction_ContentServer = 3,
};

struct ITeskDBPostActionSetting : IUnknown {
  [[nodiscard]] virtual HRESULT GetPostActionTable(INT* table, INT* id) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetName(LPCWSTR* name) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetComment(LPCWSTR* comment) noexcept = 0;

 protected:
  ~ITeskDBPostActionSetting() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBPostActionSetting, "2A9E081A-520D-4806-8A37-0B2A4B5C7575");

struct ITeskDBPostActionSetting2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetActionType(INT* type) noexcept = 0;

 protected:
  ~ITeskDBPostActionSetting2() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBPostActionSetting2, "2A1FCE45-BE1E-4545-9E4A-126AF9C7F648");

// Get: E_INVALIDARG (out untouched) for an index not below the count, a
// negative one included; else the item with an added reference.
struct ITeskDBPostActionSettingEnumerator : IUnknown {
  virtual INT GetCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT Get(INT index, ITeskDBPostActionSetting** item) noexcept = 0;

 protected:
  ~ITeskDBPostActionSettingEnumerator() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBPostActionSettingEnumerator, "47067F3E-CF7D-463F-8B80-B249FB22101E");
