#include "TeskDBJobRegister/postaction/CEncoderSettingPostActionEnumerator.h"

#include <algorithm>

HRESULT CEncoderSettingPostActionEnumerator::Create(ITeskDBPostActionSettingEnumerator** out,
                                                    const PostActionList& actions) {
  if (std::any_of(actions.begin(), actions.end(), [](const auto& action) { return !action; })) return E_INVALIDARG;
  return platform::CreateComObject<CEncoderSettingPostActionEnumerator>(out, platform::NoInit{}, actions);
}

INT CEncoderSettingPostActionEnumerator::GetCount() noexcept { return static_cast<INT>(actions_.size()); }

HRESULT CEncoderSettingPostActionEnumerator::Get(INT index, ITeskDBPostActionSetting** item) noexcept {
  // Compared unsigned, so a negative index is out of range too.
  if (static_cast<std::size_t>(static_cast<unsigned>(index)) >= actions_.size()) return E_INVALIDARG;
  if (!item) return E_POINTER;
  actions_[static_cast<std::size_t>(index)].CopyTo(item);
  return S_OK;
}
