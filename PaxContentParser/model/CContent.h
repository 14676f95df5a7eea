#pragma once

#include "HdpContent.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CContent final : public CHdpObject<IHdpContent, IHdpContent2> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpContent** out, LONG id);

  explicit CContent(LONG id);

  HRESULT GetId(LONG* id) override;
  HRESULT SetId(LONG id) override;
  HRESULT GetName(LPCWSTR* name) override;
  HRESULT SetName(LPCWSTR name) override;
  HRESULT GetStartTime(SYSTEMTIME* time) override;
  HRESULT SetStartTime(const SYSTEMTIME* time) override;
  HRESULT GetEndTime(SYSTEMTIME* time) override;
  HRESULT SetEndTime(const SYSTEMTIME* time) override;
  HRESULT GetUnitName(LPCWSTR* name) override;
  HRESULT SetUnitName(LPCWSTR name) override;
  HRESULT GetThumbnailFile(LPCWSTR* path) override;
  HRESULT SetThumbnailFile(LPCWSTR path) override;
  HRESULT GetCreatorName(LPCWSTR* name) override;
  HRESULT SetCreatorName(LPCWSTR name) override;
  HRESULT GetCreatorVersion(LPCWSTR* version) override;
  HRESULT SetCreatorVersion(LPCWSTR version) override;
  LONG GetUpdateInfoCount() override;
  HRESULT GetUpdateInfo(LONG index, IHdpUpdateInfo** info) override;
  HRESULT CreateUpdateInfo(IHdpUpdateInfo** info) override;
  HRESULT AddUpdateInfo(IHdpUpdateInfo* info) override;
  HRESULT RemoveUpdateInfo(IHdpUpdateInfo* info) override;

  HRESULT GetStartTimeUTC(SYSTEMTIME* time) override;
  HRESULT SetStartTimeUTC(const SYSTEMTIME* time) override;
  HRESULT GetEndTimeUTC(SYSTEMTIME* time) override;
  HRESULT SetEndTimeUTC(const SYSTEMTIME* time) override;

 private:
  std::optional<LONG> id_;
  HdpText name_;
  std::optional<SYSTEMTIME> startTime_;
  std::optional<SYSTEMTIME> startTimeUtc_;
  std::optional<SYSTEMTIME> endTime_;
  std::optional<SYSTEMTIME> endTimeUtc_;
  HdpText unitName_;
  HdpText thumbnailFile_;
  HdpText creatorName_;
  HdpText creatorVersion_;
  CHdpList<IHdpUpdateInfo> updateInfos_;
};
