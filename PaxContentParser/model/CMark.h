#pragma once

#include <atomic>

#include "HdpContentMark.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpRemarkHolder.h"
#include "PaxContentParser/model/HdpValue.h"

class CMark final : public CHdpRemarkHolder<IHdpMark> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpMark** out, LONG id);

  explicit CMark(LONG id);

  HRESULT GetId(LONG* id) override;
  HRESULT SetId(LONG id) override;
  HRESULT GetMultiSaveID(LONG* id) override;
  HRESULT SetMultiSaveID(LONG id) override;
  HRESULT GetType(LPCWSTR* type) override;
  HRESULT SetType(LPCWSTR type) override;
  LONG GetMarkItemCount() override;
  HRESULT GetMarkItem(LONG index, IHdpMarkItem** item) override;
  HRESULT CreateMarkItem(IHdpMarkItem** item) override;
  HRESULT AddMarkItem(IHdpMarkItem* item) override;
  HRESULT RemoveMarkItem(IHdpMarkItem* item) override;

 private:
  std::optional<LONG> id_;
  std::optional<LONG> multiSaveId_{0};
  HdpText type_;
  CHdpList<IHdpMarkItem> items_;
  std::atomic<LONG> itemCounter_{0};
};
