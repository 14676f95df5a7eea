#pragma once

#include "HdpContentMovie.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CVideo final : public CHdpObject<IHdpVideo, IHdpVideo2> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpVideo** out);

  HRESULT GetFormat(LPCWSTR* format) override;
  HRESULT SetFormat(LPCWSTR format) override;
  HRESULT GetFrameRate(double* rate) override;
  HRESULT SetFrameRate(double rate) override;
  HRESULT GetBitRate(LONG* rate) override;
  HRESULT SetBitRate(LONG rate) override;
  HRESULT GetSize(SIZE* size) override;
  HRESULT SetSize(SIZE size) override;
  HRESULT GetAspectRatio(SIZE* ratio) override;
  HRESULT SetAspectRatio(SIZE ratio) override;
  HRESULT GetScanMode(LPCWSTR* mode) override;
  HRESULT SetScanMode(LPCWSTR mode) override;

  HRESULT GetStereoscopics(LPCWSTR* format) override;
  HRESULT SetStereoscopics(LPCWSTR format) override;

 private:
  HdpText format_;
  std::optional<double> frameRate_;
  std::optional<LONG> bitRate_;
  std::optional<SIZE> size_;
  std::optional<SIZE> aspectRatio_;
  HdpText scanMode_;
  HdpText stereoscopics_;
};
