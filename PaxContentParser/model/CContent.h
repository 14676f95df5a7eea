/*
 * Holds the descriptive data of one content: its id, texts, start and end times and a list of
 * update records. CContentParser::Reset makes one with a fresh id whenever the document is
 * emptied, and GetContent hands it out. Id and times are optional fields, so a value that was
 * never given stays distinct from a zero.
 */
#pragma once

#include "HdpContent.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CContent final : public CHdpObject<IHdpContent, IHdpContent2> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpContent** out, LONG id) noexcept;

  explicit CContent(LONG id);

  HRESULT GetId(LONG* id) noexcept override;
  HRESULT SetId(LONG id) noexcept override;
  HRESULT GetName(LPCWSTR* name) noexcept override;
  HRESULT SetName(LPCWSTR name) noexcept override;
  HRESULT GetStartTime(SYSTEMTIME* time) noexcept override;
  HRESULT SetStartTime(const SYSTEMTIME* time) noexcept override;
  HRESULT GetEndTime(SYSTEMTIME* time) noexcept override;
  HRESULT SetEndTime(const SYSTEMTIME* time) noexcept override;
  HRESULT GetUnitName(LPCWSTR* name) noexcept override;
  HRESULT SetUnitName(LPCWSTR name) noexcept override;
  HRESULT GetThumbnailFile(LPCWSTR* path) noexcept override;
  HRESULT SetThumbnailFile(LPCWSTR path) noexcept override;
  HRESULT GetCreatorName(LPCWSTR* name) noexcept override;
  HRESULT SetCreatorName(LPCWSTR name) noexcept override;
  HRESULT GetCreatorVersion(LPCWSTR* version) noexcept override;
  HRESULT SetCreatorVersion(LPCWSTR version) noexcept override;
  LONG GetUpdateInfoCount() noexcept override;
  HRESULT GetUpdateInfo(LONG index, IHdpUpdateInfo** info) noexcept override;
  HRESULT CreateUpdateInfo(IHdpUpdateInfo** info) noexcept override;
  HRESULT AddUpdateInfo(IHdpUpdateInfo* info) noexcept override;
  HRESULT RemoveUpdateInfo(IHdpUpdateInfo* info) noexcept override;

  HRESULT GetStartTimeUTC(SYSTEMTIME* time) noexcept override;
  HRESULT SetStartTimeUTC(const SYSTEMTIME* time) noexcept override;
  HRESULT GetEndTimeUTC(SYSTEMTIME* time) noexcept override;
  HRESULT SetEndTimeUTC(const SYSTEMTIME* time) noexcept override;

 private:
  std::optional<LONG> id_;
  HdpText name_;
  /* The plain and the UTC time are stored side by side in separate fields, so one can be present
     while the other is empty. */
  std::optional<SYSTEMTIME> startTime_;
  std::optional<SYSTEMTIME> startTimeUtc_;
  std::optional<SYSTEMTIME> endTime_;
  std::optional<SYSTEMTIME> endTimeUtc_;
  HdpText unitName_;
  HdpText thumbnailFile_;
  HdpText creatorName_;
  HdpText creatorVersion_;
  /* Holds a reference per entry, so an update record lives on here after its creator has released
     it. Order is the order of adding. */
  CHdpList<IHdpUpdateInfo> updateInfos_;
};
