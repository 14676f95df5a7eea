#pragma once

#include "HdpContentAdditional.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CCommentInfo final : public CHdpObject<IHdpCommentInfo, IHdpCommentInfo2> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpCommentInfo** out);

  HRESULT GetTime(SYSTEMTIME* time) override;
  HRESULT SetTime(const SYSTEMTIME* time) override;
  HRESULT GetAuthor(LPCWSTR* author) override;
  HRESULT SetAuthor(LPCWSTR author) override;
  HRESULT GetComment(LPCWSTR* comment) override;
  HRESULT SetComment(LPCWSTR comment) override;

  HRESULT GetTimeUTC(SYSTEMTIME* time) override;
  HRESULT SetTimeUTC(const SYSTEMTIME* time) override;

 private:
  std::optional<SYSTEMTIME> time_;
  std::optional<SYSTEMTIME> timeUtc_;
  HdpText author_;
  HdpText comment_;
};
