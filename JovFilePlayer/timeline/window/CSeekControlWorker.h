#pragma once
// "SeekControlThread": the timeline window's drag seeks. Requests queue up
// while the user drags; the worker sends the player only the newest one,
// and at most one every 16 ms, so decoding never queues behind positions
// the cursor has left. A request after a quiet spell is sent at once.
//
// Threads: Request and Cancel from any thread; SetPlayer, Start and Stop
// from the owner's. The player is called outside the queue's lock.

#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "JovFilePlayer/timeline/window/TimelineClock.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

class CSeekControlWorker {
 public:
  static constexpr ULONGLONG kSpacingMs = 16;
  // Tells the player not to report arriving at a drag position.
  static constexpr INT kSeekFlags = 2;

  explicit CSeekControlWorker(std::shared_ptr<TimelineClock> clock);
  ~CSeekControlWorker();
  CSeekControlWorker(const CSeekControlWorker&) = delete;
  CSeekControlWorker& operator=(const CSeekControlWorker&) = delete;

  // false when the thread cannot start.
  [[nodiscard]] bool Start();
  // Ends the thread and waits for it.
  void Stop();
  // The player later seeks go to (null: none). Pending requests are
  // dropped, and once it returns no seek of the previous player runs.
  void SetPlayer(IRovaTimeLineFilePlayer* player);
  void Request(INT frame);
  // Drops the pending requests.
  void Cancel();

 private:
  void Run();
  // Sends the newest request to the player, if there are both.
  void SendNewest();

  std::shared_ptr<TimelineClock> clock_;
  platform::Event stop_{platform::Event::ResetMode::Manual};
  platform::Event seek_{platform::Event::ResetMode::Manual};
  // The queue and the player; the worker resets the seek event under it.
  CCritSec lock_;
  std::deque<INT> queue_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  // Held while the worker drains and calls the player, so a change of
  // player waits for a seek in flight.
  std::mutex sending_;
  std::thread thread_;
};
