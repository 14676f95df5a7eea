#pragma once
// Inside the import library stand-in: the order in which the pictures of a
// stream without time stamps (a raw H.264 or HEVC elementary stream) are
// shown, when the stream reorders them and only decoding can tell.

#include "platform/codecsdk/engine/ImportIndex.h"

namespace platform::codecsdk {

// Whether no packet of the track carries a time and its pictures may be
// shown in another order than they are decoded.
bool NeedsDecodedPictureOrder(const ImportVideoTrack& track, const AVCodecParameters& codec);

// Decodes the stream once from its start and gives each packet the time of
// its place in presentation order (frameDuration apart). Packets whose
// picture does not come out keep no time. E_ABORT when the cancel poll
// answered; a stream that cannot be decoded, or whose packets are not the
// ones indexed, is left as it was.
[[nodiscard]] HRESULT OrderPicturesByDecoding(AVFormatContext* format, ImportStreamEntry& entry,
                                              std::int64_t frameDuration, const ImportCancelPoll& cancel);

}  // namespace platform::codecsdk
