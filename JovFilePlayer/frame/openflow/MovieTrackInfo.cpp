#include "JovFilePlayer/frame/openflow/MovieTrackInfo.h"

namespace {

UINT64 ChannelAndMovie(LONG channelId, LONG movieId) {
  return (static_cast<UINT64>(static_cast<ULONG>(channelId)) << 48) |
         (static_cast<UINT64>(static_cast<ULONG>(movieId) & 0xFFFF) << 32);
}

}  // namespace

UINT64 ItemFileTag(LONG channelId, LONG movieId, LONG itemIndex) {
  return ChannelAndMovie(channelId, movieId) | static_cast<ULONG>(itemIndex);
}

UINT64 SectionFileTag(LONG channelId, LONG movieId, LONG sectionIndex, LONG itemIndex) {
  return ChannelAndMovie(channelId, movieId) | (static_cast<UINT64>(static_cast<ULONG>(sectionIndex) & 0xFFFF) << 16) |
         static_cast<ULONG>(itemIndex);
}
