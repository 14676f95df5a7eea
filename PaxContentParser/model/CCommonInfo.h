#pragma once

#include "HdpContentAdditional.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CCommonInfo final : public CHdpObject<IHdpCommonInfo, IHdpCommonInfo2> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpCommonInfo** out);

  HRESULT GetPlace(LPCWSTR* place) override;
  HRESULT SetPlace(LPCWSTR place) override;
  HRESULT GetStoragePeriod(LONG* period) override;
  HRESULT SetStoragePeriod(const LONG* period) override;

  LONG GetCommentInfoCount() override;
  HRESULT GetCommentInfo(LONG index, IHdpCommentInfo** comment) override;
  HRESULT CreateCommentInfo(IHdpCommentInfo** comment) override;
  HRESULT AddCommentInfo(IHdpCommentInfo* comment) override;
  HRESULT RemoveCommentInfo(IHdpCommentInfo* comment) override;

 private:
  HdpText place_;
  std::optional<LONG> storagePeriod_;
  CHdpList<IHdpCommentInfo> comments_;
};
