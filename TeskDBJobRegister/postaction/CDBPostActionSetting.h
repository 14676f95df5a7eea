#pragma once
// One post action of the job database, read-only once made.

#include <string>

#include "TeskDBPostActionSetting.h"
#include "platform/com/ServerObject.h"

class CDBPostActionSetting final : public platform::ServerObject<ITeskDBPostActionSetting, ITeskDBPostActionSetting2> {
 public:
  // Copies the texts. E_POINTER for a null out, E_OUTOFMEMORY, E_FAIL.
  [[nodiscard]] static HRESULT Create(INT kind, INT actionId, INT actionType, const std::wstring& name,
                                      const std::wstring& comment, INT displayPriority, ITeskDBPostActionSetting** out);

  CDBPostActionSetting(INT kind, INT actionId, INT actionType, const std::wstring& name, const std::wstring& comment,
                       INT displayPriority);

  HRESULT GetPostActionTable(INT* table, INT* id) noexcept override;
  HRESULT GetName(LPCWSTR* name) noexcept override;
  HRESULT GetComment(LPCWSTR* comment) noexcept override;
  HRESULT GetActionType(INT* type) noexcept override;

 private:
  INT kind_;
  INT actionId_;
  INT actionType_;
  std::wstring name_;
  std::wstring comment_;
  INT displayPriority_;  // the list's order, kept with the row
};
