#pragma once

#include "HdpContentAdditional.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CCommonInfo final : public CHdpObject<IHdpCommonInfo, IHdpCommonInfo2> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpCommonInfo** out) noexcept;

  HRESULT GetPlace(LPCWSTR* place) noexcept override;
  HRESULT SetPlace(LPCWSTR place) noexcept override;
  HRESULT GetStoragePeriod(LONG* period) noexcept override;
  HRESULT SetStoragePeriod(const LONG* period) noexcept override;

  LONG GetCommentInfoCount() noexcept override;
  HRESULT GetCommentInfo(LONG index, IHdpCommentInfo** comment) noexcept override;
  HRESULT CreateCommentInfo(IHdpCommentInfo** comment) noexcept override;
  HRESULT AddCommentInfo(IHdpCommentInfo* comment) noexcept override;
  HRESULT RemoveCommentInfo(IHdpCommentInfo* comment) noexcept override;

 private:
  HdpText place_;
  /* Empty until set, so a missing period differs from a period of 0. */
  std::optional<LONG> storagePeriod_;
  /* Holds comments through their interface, so this header does not need the class that implements
     them. */
  CHdpList<IHdpCommentInfo> comments_;
};
