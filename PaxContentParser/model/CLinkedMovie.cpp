/*
 * Stores and returns the numbers that tie a mark item to a movie: an id with an index, offsets in
 * time and frames, the same offsets for a section, and a status. Each accessor passes one field to
 * a shared Hdp helper, and nothing here derives one number from another.
 */
#include "PaxContentParser/model/CLinkedMovie.h"

// This object has no remark list to make, so NoInit stands where the holders pass their creation
// step.
HRESULT CLinkedMovie::Create(IHdpLinkedMovie** out) {
  return platform::CreateComObject<CLinkedMovie>(out, platform::NoInit{});
}

HRESULT CLinkedMovie::GetIdAndIndex(LONG* id, LONG* index) { return HdpGetPair(idAndIndex_, id, index); }
// Id and index go in together; no method changes one and keeps the other.
HRESULT CLinkedMovie::SetIdAndIndex(LONG id, LONG index) { return HdpSetPair(idAndIndex_, id, index); }
HRESULT CLinkedMovie::GetTimeOffset(LONG* offset) { return HdpGetValue(timeOffset_, offset); }
HRESULT CLinkedMovie::SetTimeOffset(LONG offset) { return HdpSetInteger(timeOffset_, offset); }
HRESULT CLinkedMovie::GetFrameOffset(LONG* offset) { return HdpGetValue(frameOffset_, offset); }
HRESULT CLinkedMovie::SetFrameOffset(LONG offset) { return HdpSetInteger(frameOffset_, offset); }

HRESULT CLinkedMovie::GetSectionIndex(LONG* index) { return HdpGetValue(sectionIndex_, index); }
HRESULT CLinkedMovie::SetSectionIndex(LONG index) { return HdpSetInteger(sectionIndex_, index); }
HRESULT CLinkedMovie::GetSectionTimeOffset(LONG* offset) { return HdpGetValue(sectionTimeOffset_, offset); }
// The section offsets have fields of their own, so setting one leaves timeOffset_ and frameOffset_
// as they were.
HRESULT CLinkedMovie::SetSectionTimeOffset(LONG offset) { return HdpSetInteger(sectionTimeOffset_, offset); }
HRESULT CLinkedMovie::GetSectionFrameOffset(LONG* offset) { return HdpGetValue(sectionFrameOffset_, offset); }
HRESULT CLinkedMovie::SetSectionFrameOffset(LONG offset) { return HdpSetInteger(sectionFrameOffset_, offset); }
HRESULT CLinkedMovie::GetLinkedMovieStatus(LONG* status) { return HdpGetValue(status_, status); }
HRESULT CLinkedMovie::SetLinkedMovieStatus(LONG status) { return HdpSetInteger(status_, status); }
