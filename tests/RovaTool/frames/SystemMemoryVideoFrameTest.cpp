/*
 * Tests the video frame that keeps its pixels in system memory, through the COM interfaces it
 * answers. The helpers at the top create a frame, query it for another interface, and set or check
 * a known set of metadata; the tests then allocate, exchange, lock, clone, copy and reformat. A
 * frame has two parts that can drift apart: the format record, which a caller can edit in place,
 * and the buffer with its stride. Much of the checking is that a refused call leaves both as they
 * were, and that planes are not handed out when the two disagree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/FormatRecords.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;

// The format passed in is a temporary that may die once the creating statement ends, which works
// because the frame keeps its own copy. The check is an EXPECT because gtest's ASSERT macros need
// a function that returns void, so a failed creation is reported here and the test goes on.
ComPtr<IRovaVideoFrame> MakeFrame(UINT fourCC, INT width, INT height, IRovaLogger* logger = nullptr) {
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(),
                                             MakeVideoFormat(fourCC, width, height).Get(), logger),
            S_OK);
  return frame;
}

// The check on the query sits inside the helper, so a call whose result is dropped still tests
// that the frame answers the interface.
template <typename Interface>
ComPtr<Interface> As(const ComPtr<IRovaVideoFrame>& frame) {
  ComPtr<Interface> result;
  EXPECT_EQ(frame.As(result), S_OK);
  return result;
}

// The result is the frame's live record, not a copy: SetSize or SetRangeInfo on it changes what
// the frame says about its pixels. Several tests use this on purpose to put the record and the
// buffer at odds.
ComPtr<IRovaVideoInfo> FormatOf(IRovaVideoFrame* frame) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(frame->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  return format;
}

ComPtr<IRovaVideoFrameOverlayControl> OverlaysOf(const ComPtr<IRovaVideoFrame>& frame) {
  return As<IRovaVideoFrameOverlayControl>(frame);
}

void FillPixels(IRovaSystemMemoryVideoFrame* frame, BYTE seed) {
  // Steps of 7 modulo 256 pass through all 256 byte values before they repeat, so neighbouring
  // bytes differ and a shifted or partial copy shows. Seed 3, for example, starts 3, 10, 17.
  for (INT i = 0; i < frame->GetBufferSize(); ++i) frame->GetBufferPointer()[i] = static_cast<BYTE>(seed + i * 7);
}

// Time code, attributes, user data, an overlay and a range record on the format.
void DecorateMetadata(const ComPtr<IRovaVideoFrame>& frame) {
  // These values are repeated in ExpectDecoratedMetadata and must be changed in both places. A
  // failed ASSERT leaves this helper but not the test that called it.
  const RovaTimeCode timeCode{ROVA_TIMECODE_DROP_FRAME, 30, 1, 2, 3, 4};
  ASSERT_EQ(frame->SetTimeCode(&timeCode), S_OK);
  // Three different values, none of them the initial -1, so an attribute that is lost or swapped
  // on its way to another frame is noticed.
  frame->SetAttrA(1);
  frame->SetAttrB(2);
  frame->SetAttrC(3);
  ComPtr<IRovaUserData> userData;
  ASSERT_EQ(frame->GetUserData(userData.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(userData->SetValue(ROVA_USERDATA_PRESENTATION_TIME, 27000000), S_OK);
  ComPtr<IRovaImageOverlay> overlay;
  CreateRovaImageOverlay(overlay.ReleaseAndGetAddressOf(), nullptr);
  RovaImageOverlayParam param{};
  std::wcscpy(param.filePath, L"/logo.png");
  ASSERT_EQ(overlay->SetParam(&param), S_OK);
  ASSERT_EQ(OverlaysOf(frame)->Add(overlay.Get()), S_OK);
  ComPtr<IRovaVideoRangeInfo> range;
  CreateRovaVideoRangeInfo(range.ReleaseAndGetAddressOf(), nullptr);
  range->SetRange(1);
  // The range hangs on the format record rather than on the frame, so it goes when ChangeFormat
  // puts another record in place of this one.
  FormatOf(frame.Get())->SetRangeInfo(range.Get());
}

void ExpectInitialMetadata(IRovaVideoFrame* frame) {
  const RovaTimeCode timeCode = frame->GetTimeCode();
  EXPECT_EQ(timeCode.flags, ROVA_TIMECODE_NONE);
  // The OR of the five fields is zero only if each of them is zero.
  EXPECT_EQ(timeCode.timeBase | timeCode.hours | timeCode.minutes | timeCode.seconds | timeCode.frames, 0);
  EXPECT_EQ(frame->GetAttrA(), -1);
  EXPECT_EQ(frame->GetAttrB(), -1);
  EXPECT_EQ(frame->GetAttrC(), -1);
  ComPtr<IRovaUserData> userData;
  ASSERT_EQ(frame->GetUserData(userData.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(userData->GetCount(), 0);
  ComPtr<IRovaVideoFrameOverlayControl> overlays;
  ASSERT_EQ(frame->QueryInterface(IID_IRovaVideoFrameOverlayControl, overlays.ReleaseAndGetVoidAddress()), S_OK);
  EXPECT_EQ(overlays->GetCount(), 0);
}

void ExpectDecoratedMetadata(IRovaVideoFrame* frame) {
  const RovaTimeCode timeCode = frame->GetTimeCode();
  // Compares the time code as 24 raw bytes in one check. The temporary behind the cast lives until
  // the end of the full expression, so its address is valid for the whole memcmp call.
  EXPECT_EQ(std::memcmp(&timeCode, &(const RovaTimeCode&)RovaTimeCode{ROVA_TIMECODE_DROP_FRAME, 30, 1, 2, 3, 4}, 24),
            0);
  EXPECT_EQ(frame->GetAttrA(), 1);
  EXPECT_EQ(frame->GetAttrB(), 2);
  EXPECT_EQ(frame->GetAttrC(), 3);
  ComPtr<IRovaUserData> userData;
  ASSERT_EQ(frame->GetUserData(userData.ReleaseAndGetAddressOf()), S_OK);
  UINT64 time = 0;
  EXPECT_EQ(userData->GetValue(ROVA_USERDATA_PRESENTATION_TIME, &time), S_OK);
  EXPECT_EQ(time, 27000000u);
  ComPtr<IRovaVideoFrameOverlayControl> overlays;
  ASSERT_EQ(frame->QueryInterface(IID_IRovaVideoFrameOverlayControl, overlays.ReleaseAndGetVoidAddress()), S_OK);
  EXPECT_EQ(overlays->GetCount(), 1);
  ComPtr<IRovaVideoRangeInfo> range;
  // Reached through the format record, so this also checks that the record arrived with its
  // attachment and not just with its size and code.
  ASSERT_EQ(FormatOf(frame)->GetRangeInfo(range.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(range->GetRange(), 1);
}

TEST(SystemMemoryVideoFrame, StartsWithItsOwnCopyOfTheFormatAndInitialMetadata) {
  auto format = MakeVideoFormat(VideoFourCC_NV12, 64, 32);
  ComPtr<IRovaVideoFrame> frame;
  ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  EXPECT_EQ(frame->GetMemoryKind(), RovaVideoMemoryKind_System);
  ExpectInitialMetadata(frame.Get());

  // Edits the caller's record after creation. If the frame had kept a reference instead of a copy,
  // the width checked below would be 8.
  format->SetSize(RovaMakePair(8, 8));
  auto own = FormatOf(frame.Get());
  EXPECT_NE(own.Get(), format.Get());
  EXPECT_EQ(own->GetWidth(), 64);
  // NV12 at 64 x 32 takes 2048 bytes of luma and 1024 of interleaved chroma, 3072 in all, which is
  // 64 * 48.
  EXPECT_EQ(As<IRovaSystemMemoryVideoFrame>(frame)->GetBufferSize(), 64 * 48);
  EXPECT_EQ(FormatOf(frame.Get()).Get(), own.Get()) << "GetVideoInfo hands out the frame's own record";
}

TEST(SystemMemoryVideoFrame, AnswersItsInterfacesAndHandsOutItsOverlayList) {
  auto frame = MakeFrame(VideoFourCC_BGRA, 4, 4);
  auto memory = As<IRovaSystemMemoryVideoFrame>(frame);
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(frame.As(unknown), S_OK);
  // COM tells objects apart by their IUnknown pointer. Here it must also be the address of the
  // system memory interface, so reordering the frame's base classes can break this line.
  EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(memory.Get()));
  As<IRovaVideoFrame2>(frame);
  As<IRovaRawVideoBuffer>(frame);
  ComPtr<IRovaBuffer> notAFace;
  EXPECT_EQ(frame.As(notAFace), E_NOINTERFACE);

  auto overlays = OverlaysOf(frame);
  // The first list is still held at this point, so equal pointers mean the same object and not a
  // new one at a reused address.
  EXPECT_EQ(OverlaysOf(frame).Get(), overlays.Get()) << "always the same list";
  ComPtr<IRovaVideoFrame> back;
  // The list has a COM identity of its own: a caller who holds it cannot query its way back to the
  // frame.
  EXPECT_EQ(overlays.As(back), E_NOINTERFACE) << "the list knows only its own interfaces";
}

TEST(SystemMemoryVideoFrame, RefusesSizesBelowOnePixel) {
  auto frame = MakeFrame(VideoFourCC_NV12, 16, 16);
  auto memory = As<IRovaSystemMemoryVideoFrame>(frame);
  BYTE* pixels = memory->GetBufferPointer();
  // Zero and negative values are tried on each side alone. The last pair guards against testing
  // the product only: two negatives multiply to a positive, and INT32_MIN squared is 2^62, whose
  // low 32 bits are 0.
  const INT sizes[][2] = {{0, 16}, {16, 0}, {-16, 16}, {16, -2}, {INT32_MIN, INT32_MIN}};
  for (const auto& size : sizes) {
    EXPECT_EQ(memory->Allocate(VideoFourCC_BGRA, size[0], size[1]), E_INVALIDARG) << size[0] << "x" << size[1];
    EXPECT_EQ(FormatOf(frame.Get())->GetFourCC(), VideoFourCC_NV12);
    EXPECT_EQ(FormatOf(frame.Get())->GetWidth(), 16);
    EXPECT_EQ(memory->GetBufferPointer(), pixels);

    // The marker address is never dereferenced. It shows that a failed creation does not write to
    // the out parameter at all, not even null, so callers must go by the result code.
    IRovaVideoFrame* out = reinterpret_cast<IRovaVideoFrame*>(0x1);
    EXPECT_EQ(
        CreateRovaSystemMemoryVideoFrame(&out, MakeVideoFormat(VideoFourCC_NV12, size[0], size[1]).Get(), nullptr),
        E_INVALIDARG);
    EXPECT_EQ(out, reinterpret_cast<IRovaVideoFrame*>(0x1));
  }
  IRovaVideoFrame* out = nullptr;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(&out, nullptr, nullptr), E_POINTER);
}

TEST(SystemMemoryVideoFrame, AllocateKeepsABufferThatIsLargeEnough) {
  auto frame = MakeFrame(VideoFourCC_BGRA, 100, 100);
  auto memory = As<IRovaSystemMemoryVideoFrame>(frame);
  BYTE* pixels = memory->GetBufferPointer();

  // A 50 x 50 NV12 picture needs 3750 bytes and the frame holds 40000, so the buffer stays.
  // S_FALSE is a success code: it tells the caller that the format changed without new storage.
  EXPECT_EQ(memory->Allocate(VideoFourCC_NV12, 50, 50), S_FALSE);
  EXPECT_EQ(memory->GetBufferPointer(), pixels);
  EXPECT_EQ(memory->GetBufferSize(), 40000) << "the kept buffer keeps its length";
  EXPECT_EQ(FormatOf(frame.Get())->GetFourCC(), VideoFourCC_NV12);
  INT stride = 0;
  ASSERT_EQ(memory->GetPlaneLayout(0, nullptr, &stride, nullptr), S_OK);
  // The stride follows the new format, 50 bytes a row, although the kept buffer was laid out for
  // rows of 400.
  EXPECT_EQ(stride, 50);

  // One more column makes 101 * 100 * 4 = 40400 bytes, 400 more than the buffer holds, which
  // forces a new one.
  EXPECT_EQ(memory->Allocate(VideoFourCC_BGRA, 101, 100), S_OK);
  EXPECT_EQ(memory->GetBufferSize(), 40400);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory->GetBufferPointer()) % 16, 0u);
}

TEST(SystemMemoryVideoFrame, UnknownCodesGetAnEmptyBufferAndNoPlanes) {
  auto frame = MakeFrame(VideoFourCC_YUY2, 8, 8);
  auto memory = As<IRovaSystemMemoryVideoFrame>(frame);
  // Drops the 128-byte buffer first. With it in place, a need of 0 bytes would count as already
  // met, and the call below would keep the old storage instead of making an empty buffer.
  ASSERT_EQ(memory->ExchangeBuffer(nullptr, nullptr), S_OK);
  EXPECT_EQ(memory->Allocate(RovaFourCC("ZZZZ"), 8, 8), S_OK);
  EXPECT_EQ(memory->GetBufferSize(), 0);
  EXPECT_EQ(memory->GetPlaneCount(), 0);
  INT stride = 0;
  EXPECT_EQ(memory->GetPlaneLayout(0, nullptr, &stride, nullptr), E_INVALIDARG);
  BYTE* pointer = nullptr;
  INT pitch = 0;
  // Lock reports the first plane's stride, and a format without planes has none to report. The
  // error differs from the E_FAIL that a frame without a buffer gives.
  EXPECT_EQ(As<IRovaRawVideoBuffer>(frame)->Lock(&pointer, &pitch), E_INVALIDARG);
}

// A refused size must not leave the frame half-changed: a stride cut to 32
// bits would go on describing the old buffer with a negative pitch.
TEST(SystemMemoryVideoFrame, RefusedBuffersPastTheIntRangeLeaveTheFrameAsItWas) {
  struct Case {
    UINT fourCC;
    INT width, height;
    const wchar_t* logged;
  };
  // The first case has a stride of 400000, which fits in an INT, and overflows only in the total:
  // 50000 * 30000 * 8 bytes. The other two are one row high, so there the stride itself is past
  // the range. Sizes have to be worked out in 64 bits for the logged byte counts to come out
  // right.
  const Case table[] = {
      {VideoFourCC_Y416, 50000, 30000, L"required buffer size is too big : 12000000000 bytes"},
      {VideoFourCC_Y416, 0x1FFFFFFF, 1, L"required buffer size is too big : 4294967288 bytes"},  // stride -8 in 32 bits
      {VideoFourCC_BGRA, INT32_MAX, 1, L"required buffer size is too big : 8589934588 bytes"},   // stride -4 in 32 bits
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.width);
    auto logger = RecordingLogger::Create();
    // The logger goes in at creation because Allocate has no logger parameter; the frame reports
    // through the one it was given.
    auto frame = MakeFrame(VideoFourCC_NV12, 16, 16, logger.Get());
    auto memory = As<IRovaSystemMemoryVideoFrame>(frame);
    BYTE* pixels = memory->GetBufferPointer();

    EXPECT_EQ(memory->Allocate(c.fourCC, c.width, c.height), E_OUTOFMEMORY);
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, c.logged));
    EXPECT_EQ(memory->GetBufferPointer(), pixels) << "the buffer is unchanged";
    auto format = FormatOf(frame.Get());
    EXPECT_EQ(format->GetFourCC(), VideoFourCC_NV12);
    EXPECT_EQ(format->GetWidth(), 16);
    EXPECT_EQ(format->GetHeight(), 16);
    BYTE* pointer = nullptr;
    INT pitch = 0;
    // Lock and GetPlaneLayout use the stride, which the format record does not show, so these
    // calls reveal a stride that was changed before the size was refused.
    ASSERT_EQ(As<IRovaRawVideoBuffer>(frame)->Lock(&pointer, &pitch), S_OK);
    EXPECT_EQ(pointer, pixels);
    EXPECT_EQ(pitch, 16);
    INT width = 0, stride = 0, height = 0;
    ASSERT_EQ(memory->GetPlaneLayout(1, &width, &stride, &height), S_OK);
    // The chroma plane of NV12 interleaves two samples for each 2 x 2 block, so 16 x 16 pixels
    // give 16 bytes a row in 8 rows.
    EXPECT_EQ(std::vector<INT>({width, stride, height}), std::vector<INT>({16, 16, 8}));
  }
}

// The planes of a frame are computed from its format record and stride, so
// a smaller buffer exchanged in, or the frame's own record made larger
// through GetVideoInfo, would put them past the buffer's end.
TEST(SystemMemoryVideoFrame, HandsOutOnlyPlanesThatFitTheBuffer) {
  enum class Change { None, SmallerBuffer, BufferFromAnOffset, TallerFormat, WiderFormat };
  struct Case {
    const char* what;
    UINT fourCC;
    INT width, height;
    Change change;
    INT value;  // buffer bytes, buffer offset, or the format's new height or width
    // The expected result for each plane in order; the length is also the expected plane count.
    std::vector<HRESULT> planes;
  };
  // A 64 x 32 I420 frame has planes ending at 2048, 2560 and 3072 bytes, so a buffer of 3071 loses
  // just the third. An offset of 1 into 3072 bytes leaves the same 3071, and the NV12 chroma
  // plane, which ends at 3072, no longer fits. Made 64 rows tall, the NV12 luma plane alone needs
  // 4096 bytes, so both planes fail.
  const Case table[] = {
      {"as allocated", VideoFourCC_I420, 64, 32, Change::None, 0, {S_OK, S_OK, S_OK}},
      {"a buffer of the luma plane only", VideoFourCC_NV12, 64, 32, Change::SmallerBuffer, 64 * 32, {S_OK, E_FAIL}},
      {"a buffer one byte short", VideoFourCC_I420, 64, 32, Change::SmallerBuffer, 64 * 48 - 1, {S_OK, S_OK, E_FAIL}},
      {"a buffer shorter than one plane", VideoFourCC_BGRA, 16, 16, Change::SmallerBuffer, 100, {E_FAIL}},
      {"a whole buffer seen from an offset", VideoFourCC_NV12, 64, 32, Change::BufferFromAnOffset, 1, {S_OK, E_FAIL}},
      {"the format made taller", VideoFourCC_NV12, 64, 32, Change::TallerFormat, 64, {E_FAIL, E_FAIL}},
      {"the format made wider", VideoFourCC_I420, 64, 32, Change::WiderFormat, 128, {E_FAIL, E_FAIL, E_FAIL}},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    auto frame = MakeFrame(c.fourCC, c.width, c.height);
    auto memory = As<IRovaSystemMemoryVideoFrame>(frame);
    // Read before any exchange, so the offset case gets a replacement exactly as large as the
    // original and fails through its offset alone.
    const INT whole = memory->GetBufferSize();
    ComPtr<IRovaBuffer> replacement;
    switch (c.change) {
      case Change::None:
        break;
      case Change::SmallerBuffer:
      case Change::BufferFromAnOffset:
        ASSERT_EQ(CreateRovaBuffer(replacement.ReleaseAndGetAddressOf(),
                                   c.change == Change::SmallerBuffer ? c.value : whole, nullptr),
                  S_OK);
        if (c.change == Change::BufferFromAnOffset) {
          ASSERT_EQ(replacement->SetOffset(c.value), S_OK);
        }
        ASSERT_EQ(memory->ExchangeBuffer(replacement.Get(), nullptr), S_OK);
        break;
      case Change::TallerFormat:
        FormatOf(frame.Get())->SetSize(RovaMakePair(c.width, c.value));
        break;
      case Change::WiderFormat:
        FormatOf(frame.Get())->SetSize(RovaMakePair(c.value, c.height));
        break;
    }

    // The count comes from the format and stays the same when planes do not fit. The ASSERT also
    // keeps the index into the expected results within range below.
    ASSERT_EQ(memory->GetPlaneCount(), static_cast<INT>(c.planes.size()));
    for (INT plane = 0; plane < memory->GetPlaneCount(); ++plane) {
      // The marker shows that a refused plane sets the pointer to null, where a refused creation
      // leaves its out parameter untouched.
      BYTE* pointer = reinterpret_cast<BYTE*>(0x1);
      ASSERT_EQ(memory->GetPlanePointer(plane, &pointer), c.planes[plane]) << "plane " << plane;
      if (FAILED(c.planes[plane])) {
        EXPECT_EQ(pointer, nullptr) << "plane " << plane;
        continue;
      }
      // Written whole, as a converter would; the sanitizer sees any byte
      // that lies outside the buffer.
      INT width = 0, stride = 0, height = 0;
      ASSERT_EQ(memory->GetPlaneLayout(plane, &width, &stride, &height), S_OK);
      std::memset(pointer, 0x5A, static_cast<std::size_t>(stride) * height);
    }
    // Whoever locks the frame writes all of its planes.
    const bool allFit = std::ranges::all_of(c.planes, [](HRESULT hr) { return SUCCEEDED(hr); });
    // One plane that does not fit is enough to refuse the lock. With a buffer of the luma plane
    // only, plane 0 is handed out above, yet Lock fails and gives null.
    BYTE* locked = reinterpret_cast<BYTE*>(0x1);
    INT pitch = 0;
    EXPECT_EQ(As<IRovaRawVideoBuffer>(frame)->Lock(&locked, &pitch), allFit ? S_OK : E_FAIL);
    EXPECT_EQ(locked != nullptr, allFit);
  }
}

TEST(SystemMemoryVideoFrame, ExchangeBufferSwapsOnlyTheStorage) {
  auto frame = MakeFrame(VideoFourCC_NV12, 16, 16);
  auto memory = As<IRovaSystemMemoryVideoFrame>(frame);
  ComPtr<IRovaBuffer> original;
  ASSERT_EQ(memory->GetBuffer(original.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaBuffer> replacement;
  // Larger than the 384 bytes a 16 x 16 NV12 picture needs, so the size read back is the buffer's
  // own length and not one computed from the format.
  CreateRovaBuffer(replacement.ReleaseAndGetAddressOf(), 1000, nullptr);

  ComPtr<IRovaBuffer> previous;
  ASSERT_EQ(memory->ExchangeBuffer(replacement.Get(), previous.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(previous.Get(), original.Get());
  EXPECT_EQ(memory->GetBufferPointer(), replacement->GetPointer());
  EXPECT_EQ(memory->GetBufferSize(), 1000);
  // A null second argument means the caller does not want the previous buffer back.
  ASSERT_EQ(memory->ExchangeBuffer(replacement.Get(), nullptr), S_OK);
  EXPECT_EQ(memory->GetBufferPointer(), replacement->GetPointer()) << "the same buffer again changes nothing";
  INT stride = 0;
  ASSERT_EQ(memory->GetPlaneLayout(1, nullptr, &stride, nullptr), S_OK);
  EXPECT_EQ(stride, 16) << "format and stride stay";

  // Null is accepted and leaves the frame without storage but with its format. Plane 0 therefore
  // still exists, and asking for it gives E_FAIL rather than the E_INVALIDARG of a plane the
  // format lacks.
  ASSERT_EQ(memory->ExchangeBuffer(nullptr, nullptr), S_OK);
  ComPtr<IRovaBuffer> none;
  EXPECT_EQ(memory->GetBuffer(none.ReleaseAndGetAddressOf()), E_FAIL);
  EXPECT_EQ(memory->GetBufferSize(), 0);
  BYTE* pointer = reinterpret_cast<BYTE*>(0x1);
  EXPECT_EQ(memory->GetPlanePointer(0, &pointer), E_FAIL);
  INT pitch = 0;
  EXPECT_EQ(As<IRovaRawVideoBuffer>(frame)->Lock(&pointer, &pitch), E_FAIL);
  EXPECT_EQ(pointer, nullptr);
}

TEST(SystemMemoryVideoFrame, LockGivesTheBufferAndTheFirstPlanesStride) {
  auto frame = MakeFrame(VideoFourCC_RGB3, 5, 3);
  auto raw = As<IRovaRawVideoBuffer>(frame);
  BYTE* pointer = nullptr;
  INT pitch = 0;
  ASSERT_EQ(raw->Lock(&pointer, &pitch), S_OK);
  EXPECT_EQ(pointer, As<IRovaSystemMemoryVideoFrame>(frame)->GetBufferPointer());
  // Five pixels of three bytes are 15, and the row is padded to 16.
  EXPECT_EQ(pitch, 16);
  EXPECT_EQ(raw->Unlock(), S_OK);
}

TEST(SystemMemoryVideoFrame, CloneWithoutPixelsCarriesOnlyTheFormat) {
  auto frame = MakeFrame(VideoFourCC_I420, 32, 18);
  DecorateMetadata(frame);
  ComPtr<IRovaVideoFrame> clone;
  ASSERT_EQ(frame->Clone(clone.ReleaseAndGetAddressOf(), 0), S_OK);
  EXPECT_EQ(clone->GetMemoryKind(), RovaVideoMemoryKind_System);
  // Compares by content; the clone has a record of its own.
  EXPECT_EQ(FormatOf(clone.Get())->IsEqual(FormatOf(frame.Get()).Get()), 1);
  // 576 luma bytes and two chroma planes of 16 x 9 make 864, which is 32 * 27.
  EXPECT_EQ(As<IRovaSystemMemoryVideoFrame>(clone)->GetBufferSize(), 32 * 27);
  ExpectInitialMetadata(clone.Get());
}

TEST(SystemMemoryVideoFrame, CloneWithPixelsCopiesPixelsAndMetadata) {
  auto logger = RecordingLogger::Create();
  // Counted before a frame exists. The inner block destroys the frames and all pointers into them,
  // so the same count afterwards proves that no reference leaked.
  const ULONG unused = logger->References();
  {
    auto frame = MakeFrame(VideoFourCC_P010, 32, 18, logger.Get());
    FillPixels(As<IRovaSystemMemoryVideoFrame>(frame).Get(), 3);
    DecorateMetadata(frame);
    const ULONG references = logger->References();

    ComPtr<IRovaVideoFrame> clone;
    ASSERT_EQ(frame->Clone(clone.ReleaseAndGetAddressOf(), 1), S_OK);
    // Checks for more references, not for an exact number, because how many of the clone's parts
    // hold the logger is left open.
    EXPECT_GT(logger->References(), references) << "the clone keeps the frame's logger";
    auto source = As<IRovaSystemMemoryVideoFrame>(frame);
    auto copy = As<IRovaSystemMemoryVideoFrame>(clone);
    ASSERT_EQ(copy->GetBufferSize(), source->GetBufferSize());
    EXPECT_NE(copy->GetBufferPointer(), source->GetBufferPointer());
    EXPECT_EQ(std::memcmp(copy->GetBufferPointer(), source->GetBufferPointer(), source->GetBufferSize()), 0);
    ExpectDecoratedMetadata(clone.Get());

    ComPtr<IRovaImageOverlay> original, copied;
    ASSERT_EQ(OverlaysOf(frame)->GetAt(0, original.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(OverlaysOf(clone)->GetAt(0, copied.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_NE(original.Get(), copied.Get()) << "overlays are copied, not shared";
    ComPtr<IRovaUserData> a, b;
    ASSERT_EQ(frame->GetUserData(a.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(clone->GetUserData(b.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_NE(a.Get(), b.Get());
  }
  EXPECT_EQ(logger->References(), unused) << "frames, their records and clones release the logger";
}

TEST(SystemMemoryVideoFrame, CopyToReusesALargerDestination) {
  auto source = MakeFrame(VideoFourCC_YUY2, 8, 4);
  FillPixels(As<IRovaSystemMemoryVideoFrame>(source).Get(), 11);
  DecorateMetadata(source);
  auto destination = MakeFrame(VideoFourCC_BGRA, 64, 64);
  BYTE* pixels = As<IRovaSystemMemoryVideoFrame>(destination)->GetBufferPointer();

  ASSERT_EQ(source->CopyTo(destination.Get()), S_OK);
  auto target = As<IRovaSystemMemoryVideoFrame>(destination);
  EXPECT_EQ(target->GetBufferPointer(), pixels);
  // The picture is 8 * 2 * 4 = 64 bytes, so just the start of the 16384-byte destination is
  // compared.
  EXPECT_EQ(std::memcmp(pixels, As<IRovaSystemMemoryVideoFrame>(source)->GetBufferPointer(), 64), 0);
  EXPECT_EQ(FormatOf(destination.Get())->GetFourCC(), VideoFourCC_YUY2);
  EXPECT_EQ(FormatOf(destination.Get())->GetWidth(), 8);
  ExpectDecoratedMetadata(destination.Get());

  // Clearing the destination's metadata before reading the source would empty the list here, and
  // appending without clearing would give 2.
  ASSERT_EQ(source->CopyTo(source.Get()), S_OK);
  EXPECT_EQ(OverlaysOf(source)->GetCount(), 1) << "copying a frame onto itself loses nothing";
}

TEST(SystemMemoryVideoFrame, ChangeFormatTakesTheRecordAndReallocates) {
  auto frame = MakeFrame(VideoFourCC_NV12, 16, 16);
  DecorateMetadata(frame);
  auto own = FormatOf(frame.Get());
  own->SetSize(RovaMakePair(64, 64));
  EXPECT_EQ(As<IRovaSystemMemoryVideoFrame>(frame)->GetBufferSize(), 384) << "the record alone changes no storage";
  // The frame gets its own record back, which already says 64 x 64. Comparing old and new format
  // would find no change, so the need for storage has to be judged against the 384 bytes held.
  ASSERT_EQ(As<IRovaVideoFrame2>(frame)->ChangeFormat(own.Get()), S_OK);
  EXPECT_EQ(As<IRovaSystemMemoryVideoFrame>(frame)->GetBufferSize(), 64 * 96);
  ExpectDecoratedMetadata(frame.Get());

  // 256 bytes fit in the 6144 held, so the buffer is kept and the result is S_FALSE, as with
  // Allocate.
  ASSERT_EQ(As<IRovaVideoFrame2>(frame)->ChangeFormat(MakeVideoFormat(VideoFourCC_BGRA, 8, 8).Get()), S_FALSE);
  EXPECT_EQ(FormatOf(frame.Get())->GetFourCC(), VideoFourCC_BGRA);
  ComPtr<IRovaVideoRangeInfo> range;
  EXPECT_EQ(FormatOf(frame.Get())->GetRangeInfo(range.ReleaseAndGetAddressOf()), E_NOINTERFACE)
      << "the new record replaces the old one's attachments";

  // A refused change keeps the record that describes the pixels held.
  const INT bytes = As<IRovaSystemMemoryVideoFrame>(frame)->GetBufferSize();
  // Two refusals with different causes, an invalid size and one past the INT range. Either would
  // leave a wrong description of the pixels if the record were replaced before the allocation
  // succeeded.
  EXPECT_EQ(As<IRovaVideoFrame2>(frame)->ChangeFormat(MakeVideoFormat(VideoFourCC_NV12, 0, 16).Get()), E_INVALIDARG);
  EXPECT_EQ(As<IRovaVideoFrame2>(frame)->ChangeFormat(MakeVideoFormat(VideoFourCC_Y416, 50000, 30000).Get()),
            E_OUTOFMEMORY);
  auto kept = FormatOf(frame.Get());
  EXPECT_EQ(kept->GetFourCC(), VideoFourCC_BGRA);
  EXPECT_EQ(std::vector<INT>({kept->GetWidth(), kept->GetHeight()}), std::vector<INT>({8, 8}));
  EXPECT_EQ(As<IRovaSystemMemoryVideoFrame>(frame)->GetBufferSize(), bytes);
}

}  // namespace
