#pragma once
// The parameters of the MP4 multiplexer: the framework's track and sink
// parameters plus the layout options, the status callback and the output
// path.

#include <cstdint>
#include <string>

#include "ZemMuxer/framework/MuxerParams.h"

namespace UMC {

// Base option flags (MuxerParams::flags).
constexpr std::uint32_t kMp4ConfigurationsReady = 0x20;
constexpr std::uint32_t kMp4FragmentAtKeyPictures = 0x40;
constexpr std::uint32_t kMp4FragmentBySize = 0x80;
constexpr std::uint32_t kMp4MovieFirst = 0x100;

// Extra option flags (MP4MuxerExParams::extraFlags).
constexpr std::uint32_t kMp4ReservedSpace = 0x1;
constexpr std::uint32_t kMp4NoCompositionOffsets = 0x8;
constexpr std::uint32_t kMp4Chapters = 0x10;
constexpr std::uint32_t kMp4ChapterList = 0x20;
constexpr std::uint32_t kMp4LookAhead = 0x80;
constexpr std::uint32_t kMp4LargeMediaHeaders = 0x100;

// What the status callback receives; valid during the call only.
struct MP4MuxStatusRecord {
  std::uint32_t kind;  // 0 opened, 1 closing, 2 closing progress, 3 closed, 4 all closed, 5 new name
  const wchar_t* path;
  std::uint64_t context;
  std::uint32_t a;  // kind 2: the 1 MiB block just copied, from 0
  std::uint32_t b;  // kind 2: KiB to copy
  std::uint64_t reserved[2];
};
using MP4MuxStatusCallback = void (*)(const MP4MuxStatusRecord* record);

class MP4MuxerExParams : public MuxerParams {
 public:
  static const char* ClassName() { return "MP4MuxerExParams"; }
  bool TryCast(ClassNameFunction name) const override { return name == &ClassName || MuxerParams::TryCast(name); }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || MuxerParams::IsKindOf(name);
  }

  // Copies the fields this class adds.
  void CopyExtraFrom(const MP4MuxerExParams& source) {
    splitSizeKiB = source.splitSizeKiB;
    statusCallback = source.statusCallback;
    callbackContext = source.callbackContext;
    namingStyle = source.namingStyle;
    outputPath = source.outputPath;
    extraFlags = source.extraFlags;
    expectedFrameCount = source.expectedFrameCount;
    extraReserve = source.extraReserve;
  }

  std::uint32_t splitSizeKiB = 4096000;
  MP4MuxStatusCallback statusCallback = nullptr;
  std::uint64_t callbackContext = 0;
  std::uint32_t namingStyle = 0;
  std::wstring outputPath;
  std::uint32_t extraFlags = kMp4ReservedSpace;
  std::uint32_t expectedFrameCount = 0;
  std::int32_t extraReserve = 0;
};

}  // namespace UMC
