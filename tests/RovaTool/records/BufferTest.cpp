/*
 * Checks the byte buffer behind IRovaBuffer: its storage, the offset that hides leading bytes, and
 * the ways of copying it. Storage has a capacity, and the visible part begins at the offset and is
 * what GetPointer and GetLength describe. Clone and CopyTo carry over only those visible bytes and
 * start the result at offset 0. Refused calls are followed by checks that the earlier state is
 * still there.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;

// Adopt takes over the reference the factory handed out without adding one, so the returned
// pointer is the sole owner.
ComPtr<IRovaBuffer> MakeBuffer(INT size) {
  IRovaBuffer* buffer = nullptr;
  EXPECT_EQ(CreateRovaBuffer(&buffer, size, nullptr), S_OK);
  return ComPtr<IRovaBuffer>::Adopt(buffer);
}

// Writes through the visible window only, so a call after SetOffset would start numbering at the
// offset. Values wrap at 256: byte 300 holds 44.
void Fill(IRovaBuffer* buffer) {
  for (INT i = 0; i < buffer->GetLength(); ++i) buffer->GetPointer()[i] = static_cast<BYTE>(i);
}

// Null would pass as aligned, since 0 % 16 is 0; the creation test therefore checks for null
// first.
bool IsAligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 16 == 0; }

TEST(Buffer, StartsAlignedWithTheCreationSize) {
  // Size 0 is included because even an empty buffer must give a usable, non-null pointer. The
  // capacity reported is the size asked for, without any alignment slack.
  for (INT size : {0, 1, 15, 100, 4096}) {
    auto buffer = MakeBuffer(size);
    EXPECT_EQ(buffer->GetLength(), size);
    EXPECT_EQ(buffer->GetCapacity(), size);
    EXPECT_EQ(buffer->GetOffset(), 0);
    ASSERT_NE(buffer->GetPointer(), nullptr) << size;
    EXPECT_TRUE(IsAligned(buffer->GetPointer())) << size;
  }
}

// The length shrinks by the offset: 100 - 8 = 92, and at offset 120 it stops at 0. SetLength
// clears the offset, and because 50 fits in the capacity of 100 the pointer returns to the
// original start.
TEST(Buffer, OffsetMovesTheVisibleStartAndSetLengthResetsIt) {
  auto buffer = MakeBuffer(100);
  BYTE* data = buffer->GetPointer();
  ASSERT_EQ(buffer->SetOffset(8), S_OK);
  EXPECT_EQ(buffer->GetPointer(), data + 8);
  EXPECT_EQ(buffer->GetLength(), 92);
  ASSERT_EQ(buffer->SetOffset(120), S_OK);
  EXPECT_EQ(buffer->GetLength(), 0) << "an offset past the end shows nothing, never a negative length";
  ASSERT_EQ(buffer->SetLength(50), S_OK);
  EXPECT_EQ(buffer->GetOffset(), 0);
  EXPECT_EQ(buffer->GetLength(), 50);
  EXPECT_EQ(buffer->GetPointer(), data) << "shrinking keeps the storage";
  EXPECT_EQ(buffer->GetCapacity(), 100);
}

TEST(Buffer, SetLengthPastTheCapacityReallocates) {
  auto buffer = MakeBuffer(16);
  Fill(buffer.Get());
  // Growing allocates exactly what was asked for, 1000 and not some rounded-up size. Whether the
  // 16 bytes written before survive is not checked.
  ASSERT_EQ(buffer->SetLength(1000), S_OK);
  EXPECT_EQ(buffer->GetLength(), 1000);
  EXPECT_EQ(buffer->GetCapacity(), 1000);
  EXPECT_TRUE(IsAligned(buffer->GetPointer()));
}

TEST(Buffer, NegativeSizesAreRefusedAndChangeNothing) {
  auto buffer = MakeBuffer(64);
  BYTE* data = buffer->GetPointer();
  EXPECT_EQ(buffer->SetLength(-1), E_INVALIDARG);
  EXPECT_EQ(buffer->Allocate(INT32_MIN), E_INVALIDARG);
  EXPECT_EQ(buffer->GetPointer(), data);
  EXPECT_EQ(buffer->GetLength(), 64);

  // A marker value that is only compared and never dereferenced; it shows that the factory did not
  // write to out, not even null.
  IRovaBuffer* out = reinterpret_cast<IRovaBuffer*>(0x1);
  EXPECT_EQ(CreateRovaBuffer(&out, -16, nullptr), E_INVALIDARG);
  EXPECT_EQ(out, reinterpret_cast<IRovaBuffer*>(0x1)) << "a failed factory leaves out untouched";
}

// The visible content starts offset bytes into the storage, so a negative
// offset would let every reader (CopyTo, Clone) start before the buffer.
TEST(Buffer, NegativeOffsetsAreRefusedAndChangeNothing) {
  for (INT offset : {-1, -32, INT32_MIN}) {
    SCOPED_TRACE(offset);
    auto buffer = MakeBuffer(64);
    Fill(buffer.Get());
    // Starting from offset 8 instead of 0 tells "left unchanged" apart from "reset": the length
    // must stay 64 - 8 = 56.
    ASSERT_EQ(buffer->SetOffset(8), S_OK);
    BYTE* visible = buffer->GetPointer();

    EXPECT_EQ(buffer->SetOffset(offset), E_INVALIDARG);
    EXPECT_EQ(buffer->GetOffset(), 8);
    EXPECT_EQ(buffer->GetPointer(), visible);
    EXPECT_EQ(buffer->GetLength(), 56);

    ComPtr<IRovaBuffer> clone;
    ASSERT_EQ(buffer->Clone(clone.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(clone->GetLength(), 56);
    EXPECT_EQ(std::memcmp(clone->GetPointer(), visible, 56), 0);
  }
}

TEST(Buffer, AllocationFailureLeavesTheBufferEmpty) {
  auto buffer = MakeBuffer(64);
  // INT32_MAX plus the alignment slack is computed in 64 bits; the request
  // either succeeds or reports E_OUTOFMEMORY with the buffer left empty.
  const HRESULT hr = buffer->Allocate(INT32_MAX);
  if (FAILED(hr)) {
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    EXPECT_EQ(buffer->GetPointer(), nullptr);
    EXPECT_EQ(buffer->GetCapacity(), 0);
  } else {
    EXPECT_EQ(buffer->GetCapacity(), INT32_MAX);
  }
  // Reached after either outcome, so Free must also accept a buffer that is already empty.
  buffer->Free();
  EXPECT_EQ(buffer->GetPointer(), nullptr);
  EXPECT_EQ(buffer->GetLength(), 0);
  EXPECT_EQ(buffer->GetOffset(), 0);
}

// Of 100 visible bytes, 10 are hidden by the offset, so the clone shows 90 from its own offset 0.
// It still gets the full capacity of 4096, and its storage is separate.
TEST(Buffer, CloneCopiesTheVisibleBytesIntoTheSameCapacity) {
  auto buffer = MakeBuffer(4096);
  ASSERT_EQ(buffer->SetLength(100), S_OK);
  Fill(buffer.Get());
  ASSERT_EQ(buffer->SetOffset(10), S_OK);

  ComPtr<IRovaBuffer> clone;
  ASSERT_EQ(buffer->Clone(clone.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(clone->GetCapacity(), 4096);
  EXPECT_EQ(clone->GetOffset(), 0);
  ASSERT_EQ(clone->GetLength(), 90);
  EXPECT_EQ(std::memcmp(clone->GetPointer(), buffer->GetPointer(), 90), 0);
  EXPECT_NE(clone->GetPointer(), buffer->GetPointer());
}

// A destination with room for the 40 bytes keeps its capacity of 100 and loses its offset of 5;
// one with room for 4 grows to exactly 40.
TEST(Buffer, CopyToGrowsTheDestinationOnlyWhenNeeded) {
  auto source = MakeBuffer(40);
  Fill(source.Get());
  auto large = MakeBuffer(100);
  ASSERT_EQ(large->SetOffset(5), S_OK);
  ASSERT_EQ(source->CopyTo(large.Get()), S_OK);
  EXPECT_EQ(large->GetCapacity(), 100);
  EXPECT_EQ(large->GetOffset(), 0);
  EXPECT_EQ(large->GetLength(), 40);
  EXPECT_EQ(std::memcmp(large->GetPointer(), source->GetPointer(), 40), 0);

  auto small = MakeBuffer(4);
  ASSERT_EQ(source->CopyTo(small.Get()), S_OK);
  EXPECT_EQ(small->GetCapacity(), 40);
  EXPECT_EQ(std::memcmp(small->GetPointer(), source->GetPointer(), 40), 0);
}

TEST(Buffer, CopyOntoItselfMovesTheVisibleBytesToTheFront) {
  auto buffer = MakeBuffer(40);
  Fill(buffer.Get());
  ASSERT_EQ(buffer->SetOffset(10), S_OK);
  // Saved beforehand because the copy overwrites its own source: 30 bytes move from position 10 to
  // 0, so the two ranges overlap and the move has to allow for that.
  const std::vector<BYTE> visible(buffer->GetPointer(), buffer->GetPointer() + 30);
  ASSERT_EQ(buffer->CopyTo(buffer.Get()), S_OK);
  EXPECT_EQ(buffer->GetOffset(), 0);
  ASSERT_EQ(buffer->GetLength(), 30);
  EXPECT_EQ(std::vector<BYTE>(buffer->GetPointer(), buffer->GetPointer() + 30), visible);
}

// Uses raw pointers so that each Release happens at a known point. The clone adds a logger
// reference of its own, which has to outlast the release of the original buffer.
TEST(Buffer, HoldsItsLoggerUntilDestroyedAndHandsItToClones) {
  auto logger = RecordingLogger::Create();
  const ULONG before = logger->References();
  IRovaBuffer* buffer = nullptr;
  ASSERT_EQ(CreateRovaBuffer(&buffer, 8, logger.Get()), S_OK);
  EXPECT_EQ(logger->References(), before + 1);
  IRovaBuffer* clone = nullptr;
  ASSERT_EQ(buffer->Clone(&clone), S_OK);
  EXPECT_EQ(logger->References(), before + 2);
  buffer->Release();
  clone->Release();
  EXPECT_EQ(logger->References(), before);
}

TEST(Buffer, AnswersOnlyItsOwnInterfaces) {
  auto buffer = MakeBuffer(1);
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(buffer.As(unknown), S_OK);
  ComPtr<IRovaUserData> other;
  EXPECT_EQ(buffer.As(other), E_NOINTERFACE);
}

}  // namespace
