#pragma once
// One preset group: its id, name, comment and display priority, and its
// member presets in the order the database listed them. The group is also
// its own member list.

#include <string>

#include "TeskDBConnector.h"
#include "TeskDBJobRegister/presetlist/PresetQuery.h"
#include "platform/com/ServerObject.h"

class CDBEncoderGroupSetting final
    : public platform::ServerObject<ITeskDBEncoderGroupSetting, ITeskDBEncoderSettingEnumerator> {
 public:
  struct Fields {
    INT id = 0;
    std::wstring name;
    std::wstring comment;
    INT displayPriority = 0;
    PresetList members;
  };

  // Copies the texts and holds one reference per member. E_POINTER for a
  // null out, E_OUTOFMEMORY, E_FAIL.
  [[nodiscard]] static HRESULT Create(const Fields& fields, ITeskDBEncoderGroupSetting** out);

  explicit CDBEncoderGroupSetting(Fields fields) : fields_(std::move(fields)) {}

  // A face the group does not have gives E_NOINTERFACE and a null out.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  HRESULT GetGroupId(INT* id) noexcept override;
  HRESULT GetName(LPCWSTR* name) noexcept override;
  HRESULT GetComment(LPCWSTR* comment) noexcept override;
  HRESULT GetDisplayPriority(INT* priority) noexcept override;
  HRESULT GetEncoderSettingEnumerator(ITeskDBEncoderSettingEnumerator** presets) noexcept override;

  INT GetCount() noexcept override;
  HRESULT Get(INT index, ITeskDBEncoderSetting** preset) noexcept override;

 private:
  const Fields fields_;
};
