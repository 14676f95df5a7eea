#pragma once

#include "HdpContentAdditional.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CCommentInfo final : public CHdpObject<IHdpCommentInfo, IHdpCommentInfo2> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpCommentInfo** out) noexcept;

  HRESULT GetTime(SYSTEMTIME* time) noexcept override;
  HRESULT SetTime(const SYSTEMTIME* time) noexcept override;
  HRESULT GetAuthor(LPCWSTR* author) noexcept override;
  HRESULT SetAuthor(LPCWSTR author) noexcept override;
  HRESULT GetComment(LPCWSTR* comment) noexcept override;
  HRESULT SetComment(LPCWSTR comment) noexcept override;

  HRESULT GetTimeUTC(SYSTEMTIME* time) noexcept override;
  HRESULT SetTimeUTC(const SYSTEMTIME* time) noexcept override;

 private:
  /* Both times start empty and are filled separately, so one can be present without the other. */
  std::optional<SYSTEMTIME> time_;
  std::optional<SYSTEMTIME> timeUtc_;
  HdpText author_;
  HdpText comment_;
};
