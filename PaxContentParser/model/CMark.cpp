#include "PaxContentParser/model/CMark.h"

#include "PaxContentParser/model/CMarkItem.h"
#include "platform/com/Boundary.h"

HRESULT CMark::Create(IHdpMark** out, LONG id) {
  return platform::CreateComObject<CMark>(
      out, [](CMark& mark) { return mark.CreateRemarks(); }, id);
}

CMark::CMark(LONG id) : id_(id) {}

HRESULT CMark::GetId(LONG* id) noexcept try { return HdpGetValue(id_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMark::SetId(LONG id) noexcept try { return HdpSetInteger(id_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMark::GetMultiSaveID(LONG* id) noexcept try { return HdpGetValue(multiSaveId_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMark::SetMultiSaveID(LONG id) noexcept try { return HdpSetInteger(multiSaveId_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMark::GetType(LPCWSTR* type) noexcept try { return HdpGetText(type_, type); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMark::SetType(LPCWSTR type) noexcept try { return HdpSetText(type_, type); } catch (...) {
  return platform::ResultOfCurrentException();
}

LONG CMark::GetMarkItemCount() noexcept { return items_.Count(); }
HRESULT CMark::GetMarkItem(LONG index, IHdpMarkItem** item) noexcept try {
  return items_.Get(index, item);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMark::CreateMarkItem(IHdpMarkItem** item) noexcept try {
  return CMarkItem::Create(item, ++itemCounter_);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMark::AddMarkItem(IHdpMarkItem* item) noexcept try { return items_.Add(item); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMark::RemoveMarkItem(IHdpMarkItem* item) noexcept try { return items_.Remove(item); } catch (...) {
  return platform::ResultOfCurrentException();
}
