#include "PaxContentParser/model/CLinkedMovie.h"
#include "platform/com/Boundary.h"

HRESULT CLinkedMovie::Create(IHdpLinkedMovie** out) {
  return platform::CreateComObject<CLinkedMovie>(out, platform::NoInit{});
}

HRESULT CLinkedMovie::GetIdAndIndex(LONG* id, LONG* index) noexcept try {
  return HdpGetPair(idAndIndex_, id, index);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CLinkedMovie::SetIdAndIndex(LONG id, LONG index) noexcept try {
  return HdpSetPair(idAndIndex_, id, index);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CLinkedMovie::GetTimeOffset(LONG* offset) noexcept try {
  return HdpGetValue(timeOffset_, offset);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CLinkedMovie::SetTimeOffset(LONG offset) noexcept try {
  return HdpSetInteger(timeOffset_, offset);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CLinkedMovie::GetFrameOffset(LONG* offset) noexcept try {
  return HdpGetValue(frameOffset_, offset);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CLinkedMovie::SetFrameOffset(LONG offset) noexcept try {
  return HdpSetInteger(frameOffset_, offset);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CLinkedMovie::GetSectionIndex(LONG* index) noexcept try {
  return HdpGetValue(sectionIndex_, index);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CLinkedMovie::SetSectionIndex(LONG index) noexcept try {
  return HdpSetInteger(sectionIndex_, index);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CLinkedMovie::GetSectionTimeOffset(LONG* offset) noexcept try {
  return HdpGetValue(sectionTimeOffset_, offset);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CLinkedMovie::SetSectionTimeOffset(LONG offset) noexcept try {
  return HdpSetInteger(sectionTimeOffset_, offset);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CLinkedMovie::GetSectionFrameOffset(LONG* offset) noexcept try {
  return HdpGetValue(sectionFrameOffset_, offset);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CLinkedMovie::SetSectionFrameOffset(LONG offset) noexcept try {
  return HdpSetInteger(sectionFrameOffset_, offset);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CLinkedMovie::GetLinkedMovieStatus(LONG* status) noexcept try {
  return HdpGetValue(status_, status);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CLinkedMovie::SetLinkedMovieStatus(LONG status) noexcept try {
  return HdpSetInteger(status_, status);
} catch (...) {
  return platform::ResultOfCurrentException();
}
