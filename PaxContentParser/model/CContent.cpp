/*
 * Implements the content record of a document: its id, names, start and end times, and a list of
 * update records. Simple properties go through the Hdp helpers, and the update calls go to the
 * list. No method here checks one property against another, so an end time before the start time
 * is not noticed at this level.
 */
#include "PaxContentParser/model/CContent.h"

#include "PaxContentParser/model/CUpdateInfo.h"

// The id is passed on to the constructor, so the content has it as soon as it exists.
HRESULT CContent::Create(IHdpContent** out, LONG id) {
  return platform::CreateComObject<CContent>(out, platform::NoInit{}, id);
}

CContent::CContent(LONG id) : id_(id) {}

HRESULT CContent::GetId(LONG* id) { return HdpGetValue(id_, id); }
HRESULT CContent::SetId(LONG id) { return HdpSetInteger(id_, id); }
HRESULT CContent::GetName(LPCWSTR* name) { return HdpGetText(name_, name); }
HRESULT CContent::SetName(LPCWSTR name) { return HdpSetText(name_, name); }
HRESULT CContent::GetStartTime(SYSTEMTIME* time) { return HdpGetValue(startTime_, time); }
// Sets this time alone; the UTC start time keeps its former value.
HRESULT CContent::SetStartTime(const SYSTEMTIME* time) { return HdpSetValue(startTime_, time); }
HRESULT CContent::GetEndTime(SYSTEMTIME* time) { return HdpGetValue(endTime_, time); }
HRESULT CContent::SetEndTime(const SYSTEMTIME* time) { return HdpSetValue(endTime_, time); }
HRESULT CContent::GetUnitName(LPCWSTR* name) { return HdpGetText(unitName_, name); }
HRESULT CContent::SetUnitName(LPCWSTR name) { return HdpSetText(unitName_, name); }
HRESULT CContent::GetThumbnailFile(LPCWSTR* path) { return HdpGetText(thumbnailFile_, path); }
HRESULT CContent::SetThumbnailFile(LPCWSTR path) { return HdpSetText(thumbnailFile_, path); }
HRESULT CContent::GetCreatorName(LPCWSTR* name) { return HdpGetText(creatorName_, name); }
HRESULT CContent::SetCreatorName(LPCWSTR name) { return HdpSetText(creatorName_, name); }
HRESULT CContent::GetCreatorVersion(LPCWSTR* version) { return HdpGetText(creatorVersion_, version); }
HRESULT CContent::SetCreatorVersion(LPCWSTR version) { return HdpSetText(creatorVersion_, version); }

LONG CContent::GetUpdateInfoCount() { return updateInfos_.Count(); }
HRESULT CContent::GetUpdateInfo(LONG index, IHdpUpdateInfo** info) { return updateInfos_.Get(index, info); }
// Makes a separate record without a number and does not list it. The caller fills it in and then
// passes it to AddUpdateInfo.
HRESULT CContent::CreateUpdateInfo(IHdpUpdateInfo** info) { return CUpdateInfo::Create(info); }
HRESULT CContent::AddUpdateInfo(IHdpUpdateInfo* info) { return updateInfos_.Add(info); }
// Takes the object itself, not its index, so a caller that knows only the index must first fetch
// it with GetUpdateInfo.
HRESULT CContent::RemoveUpdateInfo(IHdpUpdateInfo* info) { return updateInfos_.Remove(info); }

// The UTC times are read from their own fields and are not worked out from the other times, so a
// content may have one kind without the other.
HRESULT CContent::GetStartTimeUTC(SYSTEMTIME* time) { return HdpGetValue(startTimeUtc_, time); }
HRESULT CContent::SetStartTimeUTC(const SYSTEMTIME* time) { return HdpSetValue(startTimeUtc_, time); }
HRESULT CContent::GetEndTimeUTC(SYSTEMTIME* time) { return HdpGetValue(endTimeUtc_, time); }
HRESULT CContent::SetEndTimeUTC(const SYSTEMTIME* time) { return HdpSetValue(endTimeUtc_, time); }
