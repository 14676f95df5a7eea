/*
 * Implements a mark: its numbers, its type, an ordered list of mark items and a remark list made
 * along with it.
 */
#include "PaxContentParser/model/CMark.h"

#include "PaxContentParser/model/CMarkItem.h"
#include "platform/com/Boundary.h"

HRESULT CMark::Create(IHdpMark** out, LONG id) noexcept {
  // CreateRemarks has to run before the mark is handed out, because QueryInterface for the remarks
  // goes through that list without testing it for null.
  return platform::CreateComObject<CMark>(
      out, [](CMark& mark) { return mark.CreateRemarks(); }, id);
}

CMark::CMark(LONG id) : id_(id) {}

HRESULT CMark::GetId(LONG* id) noexcept { return HdpGetValue(id_, id); }
HRESULT CMark::SetId(LONG id) noexcept { return HdpSetInteger(id_, id); }
HRESULT CMark::GetMultiSaveID(LONG* id) noexcept { return HdpGetValue(multiSaveId_, id); }
HRESULT CMark::SetMultiSaveID(LONG id) noexcept { return HdpSetInteger(multiSaveId_, id); }
HRESULT CMark::GetType(LPCWSTR* type) noexcept { return HdpGetText(type_, type); }
HRESULT CMark::SetType(LPCWSTR type) noexcept { return HdpSetText(type_, type); }

LONG CMark::GetMarkItemCount() noexcept { return items_.Count(); }
HRESULT CMark::GetMarkItem(LONG index, IHdpMarkItem** item) noexcept { return items_.Get(index, item); }
// Takes the next number for the item; it joins the mark only through AddMarkItem.
HRESULT CMark::CreateMarkItem(IHdpMarkItem** item) noexcept { return CMarkItem::Create(item, ++itemCounter_); }
HRESULT CMark::AddMarkItem(IHdpMarkItem* item) noexcept { return items_.Add(item); }
HRESULT CMark::RemoveMarkItem(IHdpMarkItem* item) noexcept { return items_.Remove(item); }
