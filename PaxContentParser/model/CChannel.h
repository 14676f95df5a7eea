#pragma once

#include <atomic>

#include "HdpContentMark.h"
#include "HdpContentMovie.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpRemarkHolder.h"
#include "PaxContentParser/model/HdpValue.h"

class CChannel final : public CHdpRemarkHolder<IHdpChannel, IHdpChannel2, IHdpChannel3> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpChannel** out, LONG id);

  explicit CChannel(LONG id);

  HRESULT GetId(LONG* id) override;
  HRESULT SetId(LONG id) override;
  HRESULT GetName(LPCWSTR* name) override;
  HRESULT SetName(LPCWSTR name) override;
  HRESULT GetThumbnailFile(LPCWSTR* path) override;
  HRESULT SetThumbnailFile(LPCWSTR path) override;
  LONG GetMovieCount() override;
  HRESULT GetMovie(LONG index, IHdpMovie** movie) override;
  HRESULT FindMovie(LONG id, IHdpMovie** movie) override;
  HRESULT CreateMovie(IHdpMovie** movie) override;
  HRESULT AddMovie(IHdpMovie* movie) override;
  HRESULT RemoveMovie(IHdpMovie* movie) override;
  LONG GetMarkCount() override;
  HRESULT GetMark(LONG index, IHdpMark** mark) override;
  HRESULT CreateMark(IHdpMark** mark) override;
  HRESULT AddMark(IHdpMark* mark) override;
  HRESULT RemoveMark(IHdpMark* mark) override;

  HRESULT GetMainChannelID(LONG* id) override;
  HRESULT SetMainChannelID(LONG id) override;

  HRESULT GetUserName(LPCWSTR* name) override;
  HRESULT SetUserName(LPCWSTR name) override;
  HRESULT GetPassword(LPCWSTR* password) override;
  HRESULT SetPassword(LPCWSTR password) override;

 private:
  std::optional<LONG> id_;
  std::optional<LONG> mainChannelId_;
  HdpText name_;
  HdpText thumbnailFile_;
  CHdpList<IHdpMovie> movies_;
  CHdpList<IHdpMark> marks_;
  std::atomic<LONG> movieCounter_{0};
  std::atomic<LONG> markCounter_{0};
  std::wstring userName_;
  std::wstring password_;
};
