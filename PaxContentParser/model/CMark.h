#pragma once

#include <atomic>

#include "HdpContentMark.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpRemarkHolder.h"
#include "PaxContentParser/model/HdpValue.h"

class CMark final : public CHdpRemarkHolder<IHdpMark> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpMark** out, LONG id) noexcept;

  explicit CMark(LONG id);

  HRESULT GetId(LONG* id) noexcept override;
  HRESULT SetId(LONG id) noexcept override;
  HRESULT GetMultiSaveID(LONG* id) noexcept override;
  HRESULT SetMultiSaveID(LONG id) noexcept override;
  HRESULT GetType(LPCWSTR* type) noexcept override;
  HRESULT SetType(LPCWSTR type) noexcept override;
  LONG GetMarkItemCount() noexcept override;
  HRESULT GetMarkItem(LONG index, IHdpMarkItem** item) noexcept override;
  HRESULT CreateMarkItem(IHdpMarkItem** item) noexcept override;
  HRESULT AddMarkItem(IHdpMarkItem* item) noexcept override;
  HRESULT RemoveMarkItem(IHdpMarkItem* item) noexcept override;

 private:
  std::optional<LONG> id_;
  /* Starts at 0, so a mark has this value before any call to SetMultiSaveID. */
  std::optional<LONG> multiSaveId_{0};
  HdpText type_;
  CHdpList<IHdpMarkItem> items_;
  /* The last index given out by CreateMarkItem, not the length of items_. It is atomic so that two
     calls at once get different numbers. */
  std::atomic<LONG> itemCounter_{0};
};
