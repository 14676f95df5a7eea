#include "TeskDBJobRegister/postaction/CDBPostActionSetting.h"
#include "platform/com/OutValue.h"

CDBPostActionSetting::CDBPostActionSetting(INT kind, INT actionId, INT actionType, const std::wstring& name,
                                           const std::wstring& comment, INT displayPriority)
    : kind_(kind),
      actionId_(actionId),
      actionType_(actionType),
      name_(name),
      comment_(comment),
      displayPriority_(displayPriority) {}

HRESULT CDBPostActionSetting::Create(INT kind, INT actionId, INT actionType, const std::wstring& name,
                                     const std::wstring& comment, INT displayPriority, ITeskDBPostActionSetting** out) {
  return platform::CreateComObject<CDBPostActionSetting>(out, platform::NoInit{}, kind, actionId, actionType, name,
                                                         comment, displayPriority);
}

HRESULT CDBPostActionSetting::GetPostActionTable(INT* table, INT* id) noexcept {
  if (!table || !id) return E_POINTER;
  *table = kind_;
  *id = actionId_;
  return S_OK;
}

HRESULT CDBPostActionSetting::GetName(LPCWSTR* name) noexcept { return platform::WriteOut(name, name_.c_str()); }

HRESULT CDBPostActionSetting::GetComment(LPCWSTR* comment) noexcept {
  return platform::WriteOut(comment, comment_.c_str());
}

HRESULT CDBPostActionSetting::GetActionType(INT* type) noexcept { return platform::WriteOut(type, actionType_); }
