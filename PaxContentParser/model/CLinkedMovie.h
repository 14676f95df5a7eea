/*
 * Declares the link to a movie, with the values of IHdpLinkedMovie and the section and status
 * values that IHdpLinkedMovie2 adds, all kept in one object.
 */
#pragma once

#include "HdpContentMark.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CLinkedMovie final : public CHdpObject<IHdpLinkedMovie, IHdpLinkedMovie2> {
 public:
  /* Hands out the first interface; the section methods are reached by QueryInterface for the
     second. */
  [[nodiscard]] static HRESULT Create(IHdpLinkedMovie** out) noexcept;

  HRESULT GetIdAndIndex(LONG* id, LONG* index) noexcept override;
  HRESULT SetIdAndIndex(LONG id, LONG index) noexcept override;
  HRESULT GetTimeOffset(LONG* offset) noexcept override;
  HRESULT SetTimeOffset(LONG offset) noexcept override;
  HRESULT GetFrameOffset(LONG* offset) noexcept override;
  HRESULT SetFrameOffset(LONG offset) noexcept override;

  HRESULT GetSectionIndex(LONG* index) noexcept override;
  HRESULT SetSectionIndex(LONG index) noexcept override;
  HRESULT GetSectionTimeOffset(LONG* offset) noexcept override;
  HRESULT SetSectionTimeOffset(LONG offset) noexcept override;
  HRESULT GetSectionFrameOffset(LONG* offset) noexcept override;
  HRESULT SetSectionFrameOffset(LONG offset) noexcept override;
  HRESULT GetLinkedMovieStatus(LONG* status) noexcept override;
  HRESULT SetLinkedMovieStatus(LONG status) noexcept override;

 private:
  HdpPair idAndIndex_;
  /* This and the numbers below are optional, so an offset of 0 is a real value and differs from
     one that was never set. */
  std::optional<LONG> timeOffset_;
  std::optional<LONG> frameOffset_;
  std::optional<LONG> sectionTimeOffset_;
  std::optional<LONG> sectionFrameOffset_;
  std::optional<LONG> sectionIndex_;
  std::optional<LONG> status_;
};
