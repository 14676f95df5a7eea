#pragma once

#include <atomic>

#include "HdpContentMark.h"
#include "HdpContentMovie.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpRemarkHolder.h"
#include "PaxContentParser/model/HdpValue.h"

class CChannel final : public CHdpRemarkHolder<IHdpChannel, IHdpChannel2, IHdpChannel3> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpChannel** out, LONG id) noexcept;

  explicit CChannel(LONG id);

  HRESULT GetId(LONG* id) noexcept override;
  HRESULT SetId(LONG id) noexcept override;
  HRESULT GetName(LPCWSTR* name) noexcept override;
  HRESULT SetName(LPCWSTR name) noexcept override;
  HRESULT GetThumbnailFile(LPCWSTR* path) noexcept override;
  HRESULT SetThumbnailFile(LPCWSTR path) noexcept override;
  LONG GetMovieCount() noexcept override;
  HRESULT GetMovie(LONG index, IHdpMovie** movie) noexcept override;
  HRESULT FindMovie(LONG id, IHdpMovie** movie) noexcept override;
  HRESULT CreateMovie(IHdpMovie** movie) noexcept override;
  HRESULT AddMovie(IHdpMovie* movie) noexcept override;
  HRESULT RemoveMovie(IHdpMovie* movie) noexcept override;
  LONG GetMarkCount() noexcept override;
  HRESULT GetMark(LONG index, IHdpMark** mark) noexcept override;
  HRESULT CreateMark(IHdpMark** mark) noexcept override;
  HRESULT AddMark(IHdpMark* mark) noexcept override;
  HRESULT RemoveMark(IHdpMark* mark) noexcept override;

  HRESULT GetMainChannelID(LONG* id) noexcept override;
  HRESULT SetMainChannelID(LONG id) noexcept override;

  HRESULT GetUserName(LPCWSTR* name) noexcept override;
  HRESULT SetUserName(LPCWSTR name) noexcept override;
  HRESULT GetPassword(LPCWSTR* password) noexcept override;
  HRESULT SetPassword(LPCWSTR password) noexcept override;

 private:
  /* The constructor fills this at once, while the main channel id stays empty until it is set. */
  std::optional<LONG> id_;
  std::optional<LONG> mainChannelId_;
  HdpText name_;
  HdpText thumbnailFile_;
  CHdpList<IHdpMovie> movies_;
  CHdpList<IHdpMark> marks_;
  /* Counts creations, not list entries: removing a movie does not lower it, so a later movie does
     not get the old number again. Being atomic, it gives simultaneous creations different numbers. */
  std::atomic<LONG> movieCounter_{0};
  std::atomic<LONG> markCounter_{0};
  /* Plain strings, unlike the HdpText members, so these two go through the fixed text helpers. */
  std::wstring userName_;
  std::wstring password_;
};
