/*
 * Stores how a movie is linked: an id with an index, offsets in time and frames, the same for a
 * section, and a status. Each method passes straight to a shared helper on its own field, so no
 * value is worked out from another.
 */
#include "PaxContentParser/model/CLinkedMovie.h"
#include "platform/com/Boundary.h"

HRESULT CLinkedMovie::Create(IHdpLinkedMovie** out) noexcept {
  return platform::CreateComObject<CLinkedMovie>(out, platform::NoInit{});
}

// Id and index are one field, read and written together; there is no call that changes just one of
// them.
HRESULT CLinkedMovie::GetIdAndIndex(LONG* id, LONG* index) noexcept { return HdpGetPair(idAndIndex_, id, index); }
HRESULT CLinkedMovie::SetIdAndIndex(LONG id, LONG index) noexcept { return HdpSetPair(idAndIndex_, id, index); }
HRESULT CLinkedMovie::GetTimeOffset(LONG* offset) noexcept { return HdpGetValue(timeOffset_, offset); }
// Time and frame offset are not converted into each other, so a caller that changes one sets the
// other too.
HRESULT CLinkedMovie::SetTimeOffset(LONG offset) noexcept { return HdpSetInteger(timeOffset_, offset); }
HRESULT CLinkedMovie::GetFrameOffset(LONG* offset) noexcept { return HdpGetValue(frameOffset_, offset); }
HRESULT CLinkedMovie::SetFrameOffset(LONG offset) noexcept { return HdpSetInteger(frameOffset_, offset); }

HRESULT CLinkedMovie::GetSectionIndex(LONG* index) noexcept { return HdpGetValue(sectionIndex_, index); }
HRESULT CLinkedMovie::SetSectionIndex(LONG index) noexcept { return HdpSetInteger(sectionIndex_, index); }
HRESULT CLinkedMovie::GetSectionTimeOffset(LONG* offset) noexcept { return HdpGetValue(sectionTimeOffset_, offset); }
// The section offset has its own field and does not alter the plain time offset.
HRESULT CLinkedMovie::SetSectionTimeOffset(LONG offset) noexcept { return HdpSetInteger(sectionTimeOffset_, offset); }
HRESULT CLinkedMovie::GetSectionFrameOffset(LONG* offset) noexcept { return HdpGetValue(sectionFrameOffset_, offset); }
HRESULT CLinkedMovie::SetSectionFrameOffset(LONG offset) noexcept { return HdpSetInteger(sectionFrameOffset_, offset); }
HRESULT CLinkedMovie::GetLinkedMovieStatus(LONG* status) noexcept { return HdpGetValue(status_, status); }
HRESULT CLinkedMovie::SetLinkedMovieStatus(LONG status) noexcept { return HdpSetInteger(status_, status); }
