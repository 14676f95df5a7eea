#include "TeskDBJobRegister/presetcatalogue/CDBEncoderGroupSetting.h"

HRESULT CDBEncoderGroupSetting::Create(const Fields& fields, ITeskDBEncoderGroupSetting** out) {
  return platform::CreateComObject<CDBEncoderGroupSetting>(out, platform::NoInit{}, fields);
}

HRESULT CDBEncoderGroupSetting::QueryInterface(REFIID iid, void** out) noexcept {
  const HRESULT hr = ServerObject::QueryInterface(iid, out);
  if (hr == E_NOINTERFACE) *out = nullptr;
  return hr;
}

HRESULT CDBEncoderGroupSetting::GetGroupId(INT* id) noexcept {
  if (!id) return E_POINTER;
  *id = fields_.id;
  return S_OK;
}

HRESULT CDBEncoderGroupSetting::GetName(LPCWSTR* name) noexcept {
  if (!name) return E_POINTER;
  *name = fields_.name.c_str();
  return S_OK;
}

HRESULT CDBEncoderGroupSetting::GetComment(LPCWSTR* comment) noexcept {
  if (!comment) return E_POINTER;
  *comment = fields_.comment.c_str();
  return S_OK;
}

HRESULT CDBEncoderGroupSetting::GetDisplayPriority(INT* priority) noexcept {
  if (!priority) return E_POINTER;
  *priority = fields_.displayPriority;
  return S_OK;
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
