#include "TeskDBJobRegister/presetcatalogue/CDBEncoderGroupSetting.h"
#include "platform/com/OutValue.h"

HRESULT CDBEncoderGroupSetting::Create(const Fields& fields, ITeskDBEncoderGroupSetting** out) {
  return platform::CreateComObject<CDBEncoderGroupSetting>(out, platform::NoInit{}, fields);
}

HRESULT CDBEncoderGroupSetting::QueryInterface(REFIID iid, void** out) noexcept {
  const HRESULT hr = ServerObject::QueryInterface(iid, out);
  if (hr == E_NOINTERFACE) *out = nullptr;
  return hr;
}

HRESULT CDBEncoderGroupSetting::GetGroupId(INT* id) noexcept { return platform::WriteOut(id, fields_.id); }

HRESULT CDBEncoderGroupSetting::GetName(LPCWSTR* name) noexcept {
  return platform::WriteOut(name, fields_.name.c_str());
}

HRESULT CDBEncoderGroupSetting::GetComment(LPCWSTR* comment) noexcept {
  return platform::WriteOut(comment, fields_.comment.c_str());
}

HRESULT CDBEncoderGroupSetting::GetDisplayPriority(INT* priority) noexcept {
  return platform::WriteOut(priority, fields_.displayPriority);
}

HRESULT CDBEncoderGroupSetting::GetEncoderSettingEnumerator(ITeskDBEncoderSettingEnumerator** presets) noexcept {
  return QueryInterface(platform::IidOf<ITeskDBEncoderSettingEnumerator>(), reinterpret_cast<void**>(presets));
}

INT CDBEncoderGroupSetting::GetCount() noexcept { return static_cast<INT>(fields_.members.size()); }

HRESULT CDBEncoderGroupSetting::Get(INT index, ITeskDBEncoderSetting** preset) noexcept {
  // Compared unsigned, so a negative index is out of range too.
  if (static_cast<std::size_t>(static_cast<unsigned>(index)) >= fields_.members.size()) return E_INVALIDARG;
  if (!preset) return E_POINTER;
  fields_.members[static_cast<std::size_t>(index)].CopyTo(preset);
  return S_OK;
}
