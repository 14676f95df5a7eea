#pragma once

#include "HdpContentMovie.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CMovieFileSection final : public CHdpObject<IHdpMovieFileSection, IHdpMovieFileSection2> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpMovieFileSection** out, LONG index) noexcept;

  /* Gives index_ a value from the start, while both timestamps begin empty. */
  explicit CMovieFileSection(LONG index);

  HRESULT GetIndex(LONG* index) noexcept override;
  HRESULT SetIndex(LONG index) noexcept override;
  HRESULT GetTime(SYSTEMTIME* time) noexcept override;
  HRESULT SetTime(const SYSTEMTIME* time) noexcept override;
  HRESULT GetInOutTime(LONG* in, LONG* out) noexcept override;
  HRESULT SetInOutTime(LONG in, LONG out) noexcept override;
  HRESULT GetInOutFrame(LONG* in, LONG* out) noexcept override;
  HRESULT SetInOutFrame(LONG in, LONG out) noexcept override;

  HRESULT GetTimeUTC(SYSTEMTIME* time) noexcept override;
  HRESULT SetTimeUTC(const SYSTEMTIME* time) noexcept override;

 private:
  std::optional<LONG> index_;
  std::optional<SYSTEMTIME> time_;
  /* Not derived from time_, so one may be present without the other. */
  std::optional<SYSTEMTIME> timeUtc_;
  /* One field for both ends, since they are set and read together; the frame pair is independent
     of it. */
  HdpPair inOutTime_;
  HdpPair inOutFrame_;
};
