#pragma once

#include "HdpContentMovie.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CVideo final : public CHdpObject<IHdpVideo, IHdpVideo2> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpVideo** out) noexcept;

  HRESULT GetFormat(LPCWSTR* format) noexcept override;
  HRESULT SetFormat(LPCWSTR format) noexcept override;
  HRESULT GetFrameRate(double* rate) noexcept override;
  HRESULT SetFrameRate(double rate) noexcept override;
  HRESULT GetBitRate(LONG* rate) noexcept override;
  HRESULT SetBitRate(LONG rate) noexcept override;
  HRESULT GetSize(SIZE* size) noexcept override;
  HRESULT SetSize(SIZE size) noexcept override;
  HRESULT GetAspectRatio(SIZE* ratio) noexcept override;
  HRESULT SetAspectRatio(SIZE ratio) noexcept override;
  HRESULT GetScanMode(LPCWSTR* mode) noexcept override;
  HRESULT SetScanMode(LPCWSTR mode) noexcept override;

  HRESULT GetStereoscopics(LPCWSTR* format) noexcept override;
  HRESULT SetStereoscopics(LPCWSTR format) noexcept override;

 private:
  HdpText format_;
  /* The setter refuses infinities and NaN, so a rate held here is finite. */
  std::optional<double> frameRate_;
  std::optional<LONG> bitRate_;
  std::optional<SIZE> size_;
  std::optional<SIZE> aspectRatio_;
  HdpText scanMode_;
  HdpText stereoscopics_;
};
