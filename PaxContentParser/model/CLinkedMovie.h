#pragma once

#include "HdpContentMark.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CLinkedMovie final : public CHdpObject<IHdpLinkedMovie, IHdpLinkedMovie2> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpLinkedMovie** out);

  HRESULT GetIdAndIndex(LONG* id, LONG* index) override;
  HRESULT SetIdAndIndex(LONG id, LONG index) override;
  HRESULT GetTimeOffset(LONG* offset) override;
  HRESULT SetTimeOffset(LONG offset) override;
  HRESULT GetFrameOffset(LONG* offset) override;
  HRESULT SetFrameOffset(LONG offset) override;

  HRESULT GetSectionIndex(LONG* index) override;
  HRESULT SetSectionIndex(LONG index) override;
  HRESULT GetSectionTimeOffset(LONG* offset) override;
  HRESULT SetSectionTimeOffset(LONG offset) override;
  HRESULT GetSectionFrameOffset(LONG* offset) override;
  HRESULT SetSectionFrameOffset(LONG offset) override;
  HRESULT GetLinkedMovieStatus(LONG* status) override;
  HRESULT SetLinkedMovieStatus(LONG status) override;

 private:
  HdpPair idAndIndex_;
  std::optional<LONG> timeOffset_;
  std::optional<LONG> frameOffset_;
  std::optional<LONG> sectionTimeOffset_;
  std::optional<LONG> sectionFrameOffset_;
  std::optional<LONG> sectionIndex_;
  std::optional<LONG> status_;
};
