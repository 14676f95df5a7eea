/*
 * Runs library calls while the heap refuses blocks above a chosen size and checks that the caller
 * gets an error code instead of an exception. Both tests first build their objects on an
 * unrestricted heap, then walk a table of cases. An AllocationLimit lives just around the call of
 * a case, so the checks after it can allocate freely. The first test covers calls that store or
 * create and looks at the state they leave; the second covers CopyTo and looks at the returned
 * code alone.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <new>
#include <vector>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/FormatRecords.h"
#include "support/References.h"
#include "support/RefusedAllocations.h"

namespace {

using platform::ComPtr;

// A refused allocation inside the library reaches the caller as
// E_OUTOFMEMORY, never as an exception, and leaves the object as it was.
TEST(AllocationFailure, SurfacesAsOutOfMemoryAndChangesNothing) {
  ComPtr<IRovaUserData> bag;
  ASSERT_EQ(CreateRovaUserData(bag.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ASSERT_EQ(bag->SetValue(1, 10), S_OK);

  ComPtr<IRovaVideoFrameOverlayControl> list;
  ASSERT_EQ(CreateRovaVideoFrameOverlayControl(list.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ComPtr<IRovaImageOverlay> overlay;
  ASSERT_EQ(CreateRovaImageOverlay(overlay.ReleaseAndGetAddressOf(), nullptr), S_OK);
  // Counted before any Add, so a higher count later can only be a reference that the list kept.
  const ULONG overlayReferences = References(overlay.Get());
  RovaImageOverlayParam param{};
  std::wcscpy(param.filePath, L"/logo.png");

  // One sample instant of one channel is two bytes; a format that then
  // claims a thousand channels needs kilobytes for their levels.
  auto format = MakeAudioFormat(1, 16, 1);
  ComPtr<IRovaAudioFrame> audio;
  ASSERT_EQ(CreateRovaAudioFrame(audio.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  ComPtr<IRovaAudioFrame2> levels;
  ASSERT_EQ(audio.As(levels), S_OK);
  // The frame holds this same format object, so the next UpdateChannelLevels sees 1000 channels
  // while the frame still has the single level from its creation.
  format->SetChannels(1000);
  // One second of this format is 1 * 2 * 1000 = 2000 bytes, below the 4096 its case allows, so the
  // samples alone do not reach the limit.
  auto manyChannels = MakeAudioFormat(1, 16, 1000);

  // With 8-byte pointers a thousand tracks take 8000 bytes, above the 4096 that the tuple case
  // allows for one block.
  std::vector<IRovaVideoFrame*> tracks(1000, nullptr);
  // A marker that is compared but never dereferenced. Unlike null, it also exposes a factory that
  // clears the out pointer when it fails.
  IRovaVideoFrameTuple* const untouched = reinterpret_cast<IRovaVideoFrameTuple*>(0x1);
  IRovaVideoFrameTuple* tuple = untouched;
  IRovaAudioFrame* const untouchedFrame = reinterpret_cast<IRovaAudioFrame*>(0x1);
  IRovaAudioFrame* newAudio = untouchedFrame;

  ComPtr<IRovaBuffer> buffer;
  ASSERT_EQ(CreateRovaBuffer(buffer.ReleaseAndGetAddressOf(), 64, nullptr), S_OK);

  // The call runs under the limit and expectUnchanged after the limit has ended. Both capture the
  // locals above by reference, so a new case must use objects that outlive the table.
  struct Case {
    const char* what;
    std::size_t largestAllowed;  // bytes of one allocation
    std::function<HRESULT()> call;
    std::function<void()> expectUnchanged;
  };
  // A limit of 0 refuses every request of a byte or more. The larger limits let small helper
  // blocks through, so that the failure falls on the big block the case is about.
  const Case table[] = {
      {"a new user data key", 0, [&] { return bag->SetValue(2, 20); },
       [&] {
         // Key 1 from the setup is still the one entry; a count of 2 would mean that key 2 was
         // entered without its value.
         EXPECT_EQ(bag->GetCount(), 1);
         UINT64 value = 0;
         EXPECT_EQ(bag->GetValue(2, &value), E_INVALIDARG);
       }},
      {"an overlay added to a list", 0, [&] { return list->Add(overlay.Get()); },
       [&] {
         EXPECT_EQ(list->GetCount(), 0);
         EXPECT_EQ(References(overlay.Get()), overlayReferences) << "no reference kept for the refused entry";
       }},
      {"an overlay description", 0, [&] { return overlay->SetParam(&param); },
       [&] {
         const RovaImageOverlayParam* held = nullptr;
         // E_NOINTERFACE is the answer of an overlay that holds no description, so a half-stored
         // one would show here.
         EXPECT_EQ(overlay->GetParam(&held), E_NOINTERFACE);
       }},
      {"levels of a thousand channels", 1024, [&] { return levels->UpdateChannelLevels(); },
       [&] {
         double level = 0;
         EXPECT_EQ(levels->GetChannelLevel(0, &level), S_OK);
         EXPECT_EQ(levels->GetChannelLevel(1, &level), E_INVALIDARG) << "the levels of one channel stay";
       }},
      {"a new audio frame of a thousand channels", 4096,
       [&] { return CreateRovaAudioFrame(&newAudio, manyChannels.Get(), nullptr); },
       [&] { EXPECT_EQ(newAudio, untouchedFrame); }},
      {"a tuple of a thousand tracks", 4096,
       [&] { return CreateRovaVideoFrameTuple(&tuple, static_cast<INT>(tracks.size()), tracks.data(), nullptr); },
       [&] { EXPECT_EQ(tuple, untouched); }},
      {"buffer storage", 4096, [&] { return buffer->Allocate(1 << 20); },
       [&] {
         // Here the object does change: the buffer was created with 64 bytes and has none
         // afterwards, so old contents cannot be relied on once Allocate fails.
         EXPECT_EQ(buffer->GetPointer(), nullptr) << "a refused Allocate leaves the buffer empty";
         EXPECT_EQ(buffer->GetCapacity(), 0);
       }},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    HRESULT hr = S_OK;
    try {
      // Its scope ends with the try block. If the call throws, unwinding restores the heap before
      // the handler runs, so reporting the failure can allocate.
      AllocationLimit limit(c.largestAllowed);
      hr = c.call();
    } catch (const std::bad_alloc&) {
      ADD_FAILURE() << "std::bad_alloc crossed the library boundary";
      // hr still has its initial S_OK after an exception, so going on would add a second,
      // misleading failure.
      continue;
    }
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    c.expectUnchanged();
  }
}

// A copy that the destination cannot store fails instead of answering S_OK
// for a destination left without what was copied.
TEST(AllocationFailure, ACopyTheDestinationCannotStoreFails) {
  ComPtr<IRovaUserData> bag;
  ASSERT_EQ(CreateRovaUserData(bag.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ASSERT_EQ(bag->SetValue(1, 10), S_OK);
  ComPtr<IRovaUserData> bagCopy;
  ASSERT_EQ(CreateRovaUserData(bagCopy.ReleaseAndGetAddressOf(), nullptr), S_OK);

  ComPtr<IRovaImageOverlay> overlay;
  ASSERT_EQ(CreateRovaImageOverlay(overlay.ReleaseAndGetAddressOf(), nullptr), S_OK);
  RovaImageOverlayParam param{};
  std::wcscpy(param.filePath, L"/logo.png");
  // Stored while the heap is open, so that the source has a description for CopyTo to duplicate
  // under the limit.
  ASSERT_EQ(overlay->SetParam(&param), S_OK);
  ComPtr<IRovaImageOverlay> overlayCopy;
  ASSERT_EQ(CreateRovaImageOverlay(overlayCopy.ReleaseAndGetAddressOf(), nullptr), S_OK);

  // Overlays without a description clone in small blocks; only the list
  // that takes their copies grows past a kilobyte.
  ComPtr<IRovaVideoFrameOverlayControl> list;
  ASSERT_EQ(CreateRovaVideoFrameOverlayControl(list.ReleaseAndGetAddressOf(), nullptr), S_OK);
  // With 8-byte pointers 200 entries need 1600 bytes in one block, past the 1024 allowed below.
  // Each round drops its own reference to the overlay, which leaves the list as its holder.
  for (int i = 0; i < 200; ++i) {
    ComPtr<IRovaImageOverlay> plain;
    ASSERT_EQ(CreateRovaImageOverlay(plain.ReleaseAndGetAddressOf(), nullptr), S_OK);
    ASSERT_EQ(list->Add(plain.Get()), S_OK);
  }
  ComPtr<IRovaVideoFrameOverlayControl> listCopy;
  ASSERT_EQ(CreateRovaVideoFrameOverlayControl(listCopy.ReleaseAndGetAddressOf(), nullptr), S_OK);

  struct Case {
    const char* what;
    std::size_t largestAllowed;  // bytes of one allocation
    std::function<HRESULT()> copy;
  };
  const Case table[] = {
      {"a user data bag", 0, [&] { return bag->CopyTo(bagCopy.Get()); }},
      {"an overlay with a description", 0, [&] { return overlay->CopyTo(overlayCopy.Get()); }},
      {"a long overlay list", 1024, [&] { return list->CopyTo(listCopy.Get()); }},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    HRESULT hr = S_OK;
    try {
      AllocationLimit limit(c.largestAllowed);
      hr = c.copy();

    } catch (const std::bad_alloc&) {
      ADD_FAILURE() << "std::bad_alloc crossed the library boundary";
      continue;
    }
    EXPECT_EQ(hr, E_OUTOFMEMORY);
  }
}

}  // namespace
