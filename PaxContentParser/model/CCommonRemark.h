#pragma once

#include <memory>
#include <string>
#include <vector>

#include "HdpContentAdditional.h"
#include "PaxContentParser/model/CHdpObject.h"

class CCommonRemark final : public CHdpObject<IHdpCommonRemark> {
 public:
  struct REMARK_INFO {
    LONG index = 0;
    std::wstring name;
    std::wstring value;
  };

  [[nodiscard]] static HRESULT Create(IHdpCommonRemark** out) noexcept;

  LONG GetRemarkCount() noexcept override;
  HRESULT GetRemark(LONG position, LONG* index, LPCWSTR* name, LPCWSTR* value) noexcept override;
  HRESULT AddRemark(LONG index, LPCWSTR name, LPCWSTR value) noexcept override;
  HRESULT SetRemark(LONG position, LONG index, LPCWSTR name, LPCWSTR value) noexcept override;
  HRESULT UpdateRemarkByIndex(LONG index, LPCWSTR name, LPCWSTR value) noexcept override;
  HRESULT RemoveRemark(LONG position) noexcept override;
  HRESULT RemoveRemarkByIndex(LONG index) noexcept override;

 private:
  bool IsPosition(LONG position) const noexcept;

  // Each record lives on its own, so that its texts stay where they are
  // while other records come and go.
  std::vector<std::unique_ptr<REMARK_INFO>> remarks_;
};
