#pragma once
// The handler names the multiplexer writes into its MP4 files' hdlr boxes,
// product texts kept as they stand (four blanks included).

namespace UMC {

inline constexpr char kVideoHandlerName[] = "Halden Video Handler    ";
inline constexpr char kAudioHandlerName[] = "Halden Audio Handler    ";
inline constexpr char kChapterHandlerName[] = "";

}  // namespace UMC
