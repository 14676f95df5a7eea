#pragma once
// The records of the codec SDK's video decoders: the commands their buffer
// stream answers through auxInfo(), the state word of a decode step, where a
// picture is copied to and what the stream tells of itself.

#include <cstdint>

namespace platform::codecsdk {

// Commands of auxInfo(stream, offset, command, data, size).
constexpr std::uint32_t kVideoParseInit = 0x10000;
constexpr std::uint32_t kVideoResetParser = 0x10001;  // also taken at creation
constexpr std::uint32_t kVideoInitFrameParser = 0x10202;
constexpr std::uint32_t kVideoFlush = 0x1000C;             // drops every picture in flight
constexpr std::uint32_t kVideoSetTimeStamp = 0x10008;      // data: the next bytes' int64 time
constexpr std::uint32_t kVideoDecodeStep = 0x10010;        // returns the state word below
constexpr std::uint32_t kVideoGetTimeStamp = 0x10009;      // data: const int64_t** (null when unknown)
constexpr std::uint32_t kVideoCopyPicture = 0x10007;       // data: McFrameDescriptor
constexpr std::uint32_t kVideoGetSequence = 0x10014;       // data: const McSequenceRecord**
constexpr std::uint32_t kVideoGetParameterSet = 0x10091;   // data: const McParameterSetCopy**
constexpr std::uint32_t kVideoSkipUnreferenced = 0x10020;  // data: McTimeWindow
constexpr std::uint32_t kVideoKeepPicture = 0x10021;       // holds the current picture past the next step
constexpr std::uint32_t kVideoCopyKeptPicture = 0x10022;   // data: McFrameDescriptor; lets it go
constexpr std::uint32_t kVideoSetHidden = 0x10023;  // data: uint8, nonzero: the next bytes' picture is not given out
// data: uint8, nonzero: the next bytes are one whole access unit, which goes
// to the decoder as it is, past the stream parser. A stream's units are
// either all whole or none.
constexpr std::uint32_t kVideoSetWholeUnit = 0x10024;
// Holds the current picture for one copy that may run on another thread
// while the stream decodes on; that copy (data: McFrameDescriptor) lets it go.
constexpr std::uint32_t kVideoTakePicture = 0x10025;
constexpr std::uint32_t kVideoCopyTakenPicture = 0x10026;
// The picture (current, kept or taken) lent instead of copied: data
// McPictureLoan. 0 lent, and a kept or taken picture is let go; 1 when it
// cannot be lent so, and the copy command is still to come.
constexpr std::uint32_t kVideoLendPicture = 0x10027;
constexpr std::uint32_t kVideoLendKeptPicture = 0x10028;
constexpr std::uint32_t kVideoLendTakenPicture = 0x10029;

// State word of a decode step.
constexpr std::uint32_t kVideoStateError = 0x2;
constexpr std::uint32_t kVideoStatePending = 0x700000;
constexpr std::uint32_t kVideoStatePictureReady = 0x100000;

// Where the decoder copies a picture: converted to fourCC at width x height.
struct McFrameDescriptor {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t fourCC;
  std::uint32_t reserved12;
  std::uint8_t* plane[3];
  std::uint8_t reserved40[8];
  std::int32_t stride[3];
  std::uint8_t reserved60[28];
};
static_assert(sizeof(McFrameDescriptor) == 88);

// A decoded picture's own memory as an NV12 frame of width x height lays it
// out: the luma rows stride apart, the interleaved chroma right after them
// at the same stride. The memory is the decoder's too: it must not be
// written, and stays valid until release(hold).
struct McPictureLoan {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t fourCC;
  std::int32_t stride;
  std::int32_t bytes;           // the frame's, from pixels on
  std::uint8_t* pixels;         // out
  void* hold;                   // out
  void (*release)(void* hold);  // out; callable from any thread
};

// Pictures no other picture references (MPEG-2's B pictures) that start in
// bytes given a time within [first, last] are passed over undecoded; an
// empty window (last < first) decodes every picture.
struct McTimeWindow {
  std::int64_t first;
  std::int64_t last;
};

// The coded size and the display aspect ratio of the stream (0 and 0 when
// the stream does not say); the indicator is 0 for an explicit ratio.
struct McSequenceRecord {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t aspectIndicator;
  std::uint32_t reserved12[4];
  std::uint32_t aspectX;
  std::uint32_t aspectY;
  std::uint32_t reserved36[3];
};
static_assert(sizeof(McSequenceRecord) == 48);

// The last sequence parameter set seen, as its NAL unit (header included,
// emulation prevention still in place).
struct McParameterSetCopy {
  const std::uint8_t* unit;
  std::uint32_t size;
};

}  // namespace platform::codecsdk
