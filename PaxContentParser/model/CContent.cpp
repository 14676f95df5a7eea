#include "PaxContentParser/model/CContent.h"

#include "PaxContentParser/model/CUpdateInfo.h"
#include "platform/com/Boundary.h"

HRESULT CContent::Create(IHdpContent** out, LONG id) noexcept {
  return platform::CreateComObject<CContent>(out, platform::NoInit{}, id);
}

CContent::CContent(LONG id) : id_(id) {}

HRESULT CContent::GetId(LONG* id) noexcept { return HdpGetValue(id_, id); }
HRESULT CContent::SetId(LONG id) noexcept { return HdpSetInteger(id_, id); }
HRESULT CContent::GetName(LPCWSTR* name) noexcept { return HdpGetText(name_, name); }
HRESULT CContent::SetName(LPCWSTR name) noexcept { return HdpSetText(name_, name); }
HRESULT CContent::GetStartTime(SYSTEMTIME* time) noexcept { return HdpGetValue(startTime_, time); }
HRESULT CContent::SetStartTime(const SYSTEMTIME* time) noexcept { return HdpSetValue(startTime_, time); }
HRESULT CContent::GetEndTime(SYSTEMTIME* time) noexcept { return HdpGetValue(endTime_, time); }
HRESULT CContent::SetEndTime(const SYSTEMTIME* time) noexcept { return HdpSetValue(endTime_, time); }
HRESULT CContent::GetUnitName(LPCWSTR* name) noexcept { return HdpGetText(unitName_, name); }
HRESULT CContent::SetUnitName(LPCWSTR name) noexcept { return HdpSetText(unitName_, name); }
HRESULT CContent::GetThumbnailFile(LPCWSTR* path) noexcept { return HdpGetText(thumbnailFile_, path); }
HRESULT CContent::SetThumbnailFile(LPCWSTR path) noexcept { return HdpSetText(thumbnailFile_, path); }
HRESULT CContent::GetCreatorName(LPCWSTR* name) noexcept { return HdpGetText(creatorName_, name); }
HRESULT CContent::SetCreatorName(LPCWSTR name) noexcept { return HdpSetText(creatorName_, name); }
HRESULT CContent::GetCreatorVersion(LPCWSTR* version) noexcept { return HdpGetText(creatorVersion_, version); }
HRESULT CContent::SetCreatorVersion(LPCWSTR version) noexcept { return HdpSetText(creatorVersion_, version); }

LONG CContent::GetUpdateInfoCount() noexcept { return updateInfos_.Count(); }
HRESULT CContent::GetUpdateInfo(LONG index, IHdpUpdateInfo** info) noexcept { return updateInfos_.Get(index, info); }
HRESULT CContent::CreateUpdateInfo(IHdpUpdateInfo** info) noexcept { return CUpdateInfo::Create(info); }
HRESULT CContent::AddUpdateInfo(IHdpUpdateInfo* info) noexcept { return updateInfos_.Add(info); }
HRESULT CContent::RemoveUpdateInfo(IHdpUpdateInfo* info) noexcept { return updateInfos_.Remove(info); }

HRESULT CContent::GetStartTimeUTC(SYSTEMTIME* time) noexcept { return HdpGetValue(startTimeUtc_, time); }
HRESULT CContent::SetStartTimeUTC(const SYSTEMTIME* time) noexcept { return HdpSetValue(startTimeUtc_, time); }
HRESULT CContent::GetEndTimeUTC(SYSTEMTIME* time) noexcept { return HdpGetValue(endTimeUtc_, time); }
HRESULT CContent::SetEndTimeUTC(const SYSTEMTIME* time) noexcept { return HdpSetValue(endTimeUtc_, time); }
