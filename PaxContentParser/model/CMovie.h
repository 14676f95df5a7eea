#pragma once

#include <atomic>

#include "HdpContentMovie.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpRemarkHolder.h"
#include "PaxContentParser/model/HdpValue.h"

class CMovie final : public CHdpRemarkHolder<IHdpMovie, IHdpMovie2> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpMovie** out, LONG id) noexcept;

  explicit CMovie(LONG id);

  HRESULT GetId(LONG* id) noexcept override;
  HRESULT SetId(LONG id) noexcept override;
  HRESULT GetMultiSaveID(LONG* id) noexcept override;
  HRESULT SetMultiSaveID(LONG id) noexcept override;
  HRESULT GetThumbnailFile(LPCWSTR* path) noexcept override;
  HRESULT SetThumbnailFile(LPCWSTR path) noexcept override;
  LONG GetMovieItemCount() noexcept override;
  HRESULT GetMovieItem(LONG index, IHdpMovieItem** item) noexcept override;
  HRESULT CreateMovieItem(IHdpMovieItem** item) noexcept override;
  HRESULT AddMovieItem(IHdpMovieItem* item) noexcept override;
  HRESULT RemoveMovieItem(IHdpMovieItem* item) noexcept override;

  HRESULT GetType(LPCWSTR* type) noexcept override;
  HRESULT SetType(LPCWSTR type) noexcept override;

 private:
  std::optional<LONG> id_;
  /* Holds 0 from the start, whereas the id comes from the constructor. */
  std::optional<LONG> multiSaveId_{0};
  HdpText thumbnailFile_;
  HdpText type_;
  CHdpList<IHdpMovieItem> items_;
  /* No method lowers it, so removing an item does not free its number for CreateMovieItem. */
  std::atomic<LONG> itemCounter_{0};
};
