#include "common/engines/ByteBuffer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;

ComPtr<IByteBuffer> MakeBuffer(INT size) {
  ComPtr<IByteBuffer> buffer;
  EXPECT_EQ(CreateByteBuffer(buffer.ReleaseAndGetAddressOf(), size), S_OK);
  return buffer;
}

TEST(EngineByteBuffer, MemoryComesInWholeUnitsAlignedToThem) {
  const ComPtr<IByteBuffer> buffer = MakeBuffer(1);
  EXPECT_EQ(buffer->GetCapacity(), 65536);
  EXPECT_EQ(buffer->GetLength(), 1);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer->GetPointer()) % 4096, 0u);
  // The whole capacity is usable memory.
  std::memset(buffer->GetPointer(), 0xAB, 65536);
}

TEST(EngineByteBuffer, SetLengthKeepsTheContentsWithinTheCapacityAndAllocatesAnewBeyondIt) {
  const ComPtr<IByteBuffer> buffer = MakeBuffer(1);
  buffer->GetPointer()[0] = 42;
  ASSERT_EQ(buffer->SetOffset(1), S_OK);

  EXPECT_EQ(buffer->SetLength(100), S_OK);
  EXPECT_EQ(buffer->GetOffset(), 0);
  EXPECT_EQ(buffer->GetLength(), 100);
  EXPECT_EQ(buffer->GetCapacity(), 65536);
  EXPECT_EQ(buffer->GetPointer()[0], 42);

  EXPECT_EQ(buffer->SetLength(70000), S_OK);
  EXPECT_EQ(buffer->GetCapacity(), 131072);
  EXPECT_EQ(buffer->GetLength(), 70000);
  EXPECT_EQ(buffer->GetPointer()[0], 0);  // fresh memory, the contents are not kept
}

TEST(EngineByteBuffer, TheOffsetMovesTheStartOfTheData) {
  const ComPtr<IByteBuffer> buffer = MakeBuffer(100);
  BYTE* const start = buffer->GetPointer();
  EXPECT_EQ(buffer->SetOffset(10), S_OK);
  EXPECT_EQ(buffer->GetLength(), 90);
  EXPECT_EQ(buffer->GetPointer(), start + 10);
  EXPECT_EQ(buffer->SetOffset(100), S_OK);
  EXPECT_EQ(buffer->GetLength(), 0);
}

TEST(EngineByteBuffer, SizesThatCannotBeHonouredChangeNothing) {
  const ComPtr<IByteBuffer> buffer = MakeBuffer(100);
  BYTE* const start = buffer->GetPointer();
  const struct {
    const char* what;
    HRESULT (IByteBuffer::*call)(INT);
    INT value;
  } cases[] = {
      {"negative length", &IByteBuffer::SetLength, -1},
      {"length whose rounding overflows", &IByteBuffer::SetLength, std::numeric_limits<INT>::max()},
      {"negative size", &IByteBuffer::Allocate, -5},
      {"size whose rounding overflows", &IByteBuffer::Allocate, std::numeric_limits<INT>::max() - 10},
      {"negative offset", &IByteBuffer::SetOffset, -1},
      {"offset past the length", &IByteBuffer::SetOffset, 101},
  };
  for (const auto& c : cases) {
    EXPECT_EQ((buffer.Get()->*c.call)(c.value), E_INVALIDARG) << c.what;
    EXPECT_EQ(buffer->GetPointer(), start) << c.what;
    EXPECT_EQ(buffer->GetLength(), 100) << c.what;
    EXPECT_EQ(buffer->GetCapacity(), 65536) << c.what;
  }
  ComPtr<IByteBuffer> none;
  EXPECT_EQ(CreateByteBuffer(none.ReleaseAndGetAddressOf(), -1), E_INVALIDARG);
  EXPECT_FALSE(none);
}

TEST(EngineByteBuffer, TheLargestSizeRoundsToTheLastWholeUnit) {
  const ComPtr<IByteBuffer> buffer = MakeBuffer(0);
  const INT largest = std::numeric_limits<INT>::max() / 65536 * 65536;
  EXPECT_EQ(buffer->Allocate(largest - 1), S_OK);
  EXPECT_EQ(buffer->GetCapacity(), largest);
  EXPECT_EQ(buffer->Free(), S_OK);
}

TEST(EngineByteBuffer, FreeReturnsEverythingAndAnEmptyBufferHasNoMemory) {
  const ComPtr<IByteBuffer> buffer = MakeBuffer(0);
  EXPECT_EQ(buffer->GetPointer(), nullptr);
  EXPECT_EQ(buffer->GetCapacity(), 0);
  ASSERT_EQ(buffer->Allocate(5000), S_OK);
  ASSERT_EQ(buffer->SetOffset(7), S_OK);
  EXPECT_EQ(buffer->Free(), S_OK);
  EXPECT_EQ(buffer->GetPointer(), nullptr);
  EXPECT_EQ(buffer->GetLength(), 0);
  EXPECT_EQ(buffer->GetCapacity(), 0);
  EXPECT_EQ(buffer->GetOffset(), 0);
}

TEST(EngineByteBuffer, MemoryTheSystemRefusesIsOutOfMemory) {
  // In a child whose address space is capped at what it uses already, so
  // the mapping is refused; the child answers through its exit code.
  const ComPtr<IByteBuffer> buffer = MakeBuffer(0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit cap{0, 0};
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(2);
    _exit(buffer->Allocate(1 << 20) == E_OUTOFMEMORY && buffer->GetCapacity() == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
