#include "PaxContentParser/model/CContent.h"

#include "PaxContentParser/model/CUpdateInfo.h"
#include "platform/com/Boundary.h"

HRESULT CContent::Create(IHdpContent** out, LONG id) {
  return platform::CreateComObject<CContent>(out, platform::NoInit{}, id);
}

CContent::CContent(LONG id) : id_(id) {}

HRESULT CContent::GetId(LONG* id) noexcept try { return HdpGetValue(id_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::SetId(LONG id) noexcept try { return HdpSetInteger(id_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::GetName(LPCWSTR* name) noexcept try { return HdpGetText(name_, name); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::SetName(LPCWSTR name) noexcept try { return HdpSetText(name_, name); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::GetStartTime(SYSTEMTIME* time) noexcept try { return HdpGetValue(startTime_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::SetStartTime(const SYSTEMTIME* time) noexcept try {
  return HdpSetValue(startTime_, time);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::GetEndTime(SYSTEMTIME* time) noexcept try { return HdpGetValue(endTime_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::SetEndTime(const SYSTEMTIME* time) noexcept try { return HdpSetValue(endTime_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::GetUnitName(LPCWSTR* name) noexcept try { return HdpGetText(unitName_, name); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::SetUnitName(LPCWSTR name) noexcept try { return HdpSetText(unitName_, name); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::GetThumbnailFile(LPCWSTR* path) noexcept try {
  return HdpGetText(thumbnailFile_, path);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::SetThumbnailFile(LPCWSTR path) noexcept try { return HdpSetText(thumbnailFile_, path); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::GetCreatorName(LPCWSTR* name) noexcept try { return HdpGetText(creatorName_, name); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::SetCreatorName(LPCWSTR name) noexcept try { return HdpSetText(creatorName_, name); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::GetCreatorVersion(LPCWSTR* version) noexcept try {
  return HdpGetText(creatorVersion_, version);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::SetCreatorVersion(LPCWSTR version) noexcept try {
  return HdpSetText(creatorVersion_, version);
} catch (...) {
  return platform::ResultOfCurrentException();
}

LONG CContent::GetUpdateInfoCount() noexcept { return updateInfos_.Count(); }
HRESULT CContent::GetUpdateInfo(LONG index, IHdpUpdateInfo** info) noexcept try {
  return updateInfos_.Get(index, info);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::CreateUpdateInfo(IHdpUpdateInfo** info) noexcept try {
  return CUpdateInfo::Create(info);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::AddUpdateInfo(IHdpUpdateInfo* info) noexcept try { return updateInfos_.Add(info); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::RemoveUpdateInfo(IHdpUpdateInfo* info) noexcept try {
  return updateInfos_.Remove(info);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CContent::GetStartTimeUTC(SYSTEMTIME* time) noexcept try {
  return HdpGetValue(startTimeUtc_, time);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::SetStartTimeUTC(const SYSTEMTIME* time) noexcept try {
  return HdpSetValue(startTimeUtc_, time);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::GetEndTimeUTC(SYSTEMTIME* time) noexcept try { return HdpGetValue(endTimeUtc_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CContent::SetEndTimeUTC(const SYSTEMTIME* time) noexcept try {
  return HdpSetValue(endTimeUtc_, time);
} catch (...) {
  return platform::ResultOfCurrentException();
}
