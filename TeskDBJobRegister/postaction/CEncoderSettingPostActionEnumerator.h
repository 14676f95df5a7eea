#pragma once
// The post actions of one preset, each held by one reference.

#include <vector>

#include "TeskDBPostActionSetting.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ServerObject.h"

using PostActionList = std::vector<platform::ComPtr<ITeskDBPostActionSetting>>;

class CEncoderSettingPostActionEnumerator final : public platform::ServerObject<ITeskDBPostActionSettingEnumerator> {
 public:
  // A list of the given post actions (null items are refused with
  // E_INVALIDARG). E_POINTER for a null out, E_OUTOFMEMORY, E_FAIL.
  [[nodiscard]] static HRESULT Create(ITeskDBPostActionSettingEnumerator** out, const PostActionList& actions);

  explicit CEncoderSettingPostActionEnumerator(const PostActionList& actions) : actions_(actions) {}

  INT GetCount() noexcept override;
  HRESULT Get(INT index, ITeskDBPostActionSetting** item) noexcept override;

 private:
  PostActionList actions_;
};
