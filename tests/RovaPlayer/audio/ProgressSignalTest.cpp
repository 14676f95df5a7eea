#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "RovaPlayer/audio/ProgressSignal.h"
#include "support/WaitFor.h"

namespace {

constexpr ProgressSignal::Topics kPictures = 2;
constexpr ProgressSignal::Topics kTuples = 4;

// A change made as the wait begins, after the waiter's look: it ends the
// wait when it names one of the waiter's topics, and otherwise leaves the
// waiter to sleep until its time runs out.
TEST(ProgressSignalTest, AChangeEndsOnlyTheWaitsForOneOfItsTopics) {
  struct Case {
    const char* what;
    ProgressSignal::Topics waitedFor;
    ProgressSignal::Topics changed;
    bool ends;
  };
  const Case cases[] = {
      {"the topic waited for", kPictures, kPictures, true},
      {"one of the topics waited for", kPictures | kTuples, kTuples, true},
      {"a change of several topics, one waited for", kTuples, kPictures | kTuples, true},
      {"a change of every topic", kTuples, ProgressSignal::kAnyTopic, true},
      {"any change, for a wait for every topic", ProgressSignal::kAnyTopic, ProgressSignal::kSoundTopic, true},
      {"another topic", kTuples, kPictures, false},
      {"the sound, for a wait for pictures", kPictures, ProgressSignal::kSoundTopic, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgressSignal signal;
    const std::uint64_t seen = signal.Count();
    signal.BeforeNextWait([&] { signal.Notify(c.changed); });
    EXPECT_EQ(signal.WaitPast(seen, c.ends ? kWaitCapMs : 20, c.waitedFor), c.ends);
    EXPECT_EQ(signal.Count(), seen + 1);
  }
}

// A change of a topic long past, before the count was taken, does not end
// a wait that a change of another topic since would not end.
TEST(ProgressSignalTest, OnlyChangesAfterTheCountTakenEndAWait) {
  ProgressSignal signal;
  signal.Notify(kPictures);
  const std::uint64_t seen = signal.Count();
  signal.Notify(kTuples);
  EXPECT_FALSE(signal.WaitPast(seen, 20, kPictures));
  EXPECT_TRUE(signal.WaitPast(seen, kWaitCapMs, kTuples));
}

// A waiter asleep is woken by the change of its topic from another thread;
// changes of other topics before it leave it asleep.
TEST(ProgressSignalTest, AWaiterAsleepIsWokenByItsTopicFromAnotherThread) {
  ProgressSignal signal;
  const std::uint64_t seen = signal.Count();
  auto woken = std::async(std::launch::async, [&] { return signal.WaitPast(seen, INFINITE, kTuples); });
  ASSERT_TRUE(WaitFor([&] { return signal.Asleep() == 1; }));
  for (int i = 0; i < 3; ++i) signal.Notify(kPictures | ProgressSignal::kSoundTopic);
  EXPECT_EQ(signal.Asleep(), 1u);
  signal.Notify(kTuples);
  if (woken.wait_for(kWaitCap) != std::future_status::ready) {
    ADD_FAILURE() << "the waiter sleeps through the change of its topic";
    std::abort();
  }
  EXPECT_TRUE(woken.get());
  EXPECT_EQ(signal.Asleep(), 0u);
  EXPECT_EQ(signal.RanOut(), 0u);
}

// A sound output's slot tells of the sound alone.
TEST(ProgressSignalTest, TheSlotTellsOfTheSound) {
  ProgressSignal signal;
  ProgressSignalSlot slot;
  slot.Set(&signal);
  const std::uint64_t seen = signal.Count();
  slot.Notify();
  EXPECT_TRUE(signal.WaitPast(seen, 0, ProgressSignal::kSoundTopic));
  EXPECT_FALSE(signal.WaitPast(seen, 0, kPictures));
  slot.Set(nullptr);
  slot.Notify();
  EXPECT_EQ(signal.Count(), seen + 1);
}

}  // namespace
