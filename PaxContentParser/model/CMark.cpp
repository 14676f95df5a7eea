/*
 * Implements a mark as an id, a type text and an ordered list of mark items. Making an item and
 * listing it are two calls: CreateMarkItem only numbers and returns it, and AddMarkItem puts it in
 * the list.
 */
#include "PaxContentParser/model/CMark.h"

#include "PaxContentParser/model/CMarkItem.h"

HRESULT CMark::Create(IHdpMark** out, LONG id) {
  return platform::CreateComObject<CMark>(
      out, [](CMark& mark) { return mark.CreateRemarks(); }, id);
}

CMark::CMark(LONG id) : id_(id) {}

HRESULT CMark::GetId(LONG* id) { return HdpGetValue(id_, id); }
HRESULT CMark::SetId(LONG id) { return HdpSetInteger(id_, id); }
HRESULT CMark::GetMultiSaveID(LONG* id) { return HdpGetValue(multiSaveId_, id); }
HRESULT CMark::SetMultiSaveID(LONG id) { return HdpSetInteger(multiSaveId_, id); }
HRESULT CMark::GetType(LPCWSTR* type) { return HdpGetText(type_, type); }
HRESULT CMark::SetType(LPCWSTR type) { return HdpSetText(type_, type); }

LONG CMark::GetMarkItemCount() { return items_.Count(); }
HRESULT CMark::GetMarkItem(LONG index, IHdpMarkItem** item) { return items_.Get(index, item); }
// Counts up before use, so the first item gets index 1 and the second 2. Removing an item does not
// lower the counter: the next one is still 3.
HRESULT CMark::CreateMarkItem(IHdpMarkItem** item) { return CMarkItem::Create(item, ++itemCounter_); }
HRESULT CMark::AddMarkItem(IHdpMarkItem* item) { return items_.Add(item); }
// Takes out the first match only. Without a match it gives S_FALSE, which SUCCEEDED() accepts.
HRESULT CMark::RemoveMarkItem(IHdpMarkItem* item) { return items_.Remove(item); }
