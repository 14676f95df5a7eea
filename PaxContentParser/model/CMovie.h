#pragma once

#include <atomic>

#include "HdpContentMovie.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpRemarkHolder.h"
#include "PaxContentParser/model/HdpValue.h"

class CMovie final : public CHdpRemarkHolder<IHdpMovie, IHdpMovie2> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpMovie** out, LONG id);

  explicit CMovie(LONG id);

  HRESULT GetId(LONG* id) override;
  HRESULT SetId(LONG id) override;
  HRESULT GetMultiSaveID(LONG* id) override;
  HRESULT SetMultiSaveID(LONG id) override;
  HRESULT GetThumbnailFile(LPCWSTR* path) override;
  HRESULT SetThumbnailFile(LPCWSTR path) override;
  LONG GetMovieItemCount() override;
  HRESULT GetMovieItem(LONG index, IHdpMovieItem** item) override;
  HRESULT CreateMovieItem(IHdpMovieItem** item) override;
  HRESULT AddMovieItem(IHdpMovieItem* item) override;
  HRESULT RemoveMovieItem(IHdpMovieItem* item) override;

  HRESULT GetType(LPCWSTR* type) override;
  HRESULT SetType(LPCWSTR type) override;

 private:
  std::optional<LONG> id_;
  std::optional<LONG> multiSaveId_{0};
  HdpText thumbnailFile_;
  HdpText type_;
  CHdpList<IHdpMovieItem> items_;
  std::atomic<LONG> itemCounter_{0};
};
