/*
 * Keeps one offer and one journal for the whole process behind a single mutex. Readers get copies,
 * so a later change of offer leaves what they hold alone. Putting an offer in place, at the start
 * of a scope or at its end, also empties the journal, so a test takes its journal before the scope
 * ends.
 */
#include "platform/gfx/HostAdapter.h"

namespace platform::gfx {
namespace {

struct AdapterState {
  std::mutex mutex;
  HostAdapterOffer offer;
  HostAdapterJournal journal;
  // Only while a test has put an offer in place: a program's device would
  // otherwise grow the journal with every blit.
  int recorders = 0;
};

AdapterState& State() {
  static AdapterState state;
  return state;
}

void ReplaceOffer(HostAdapterOffer offer) {
  AdapterState& state = State();
  std::lock_guard lock(state.mutex);
  state.offer = std::move(offer);
  state.journal = {};
}

}  // namespace

HostAdapterOffer CurrentHostAdapterOffer() {
  AdapterState& state = State();
  std::lock_guard lock(state.mutex);
  return state.offer;
}

// write runs with the mutex held, and the mutex is not recursive: calling any function of this
// file from it would deadlock.
void WriteHostAdapterJournal(const std::function<void(HostAdapterJournal&)>& write) {
  AdapterState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.recorders > 0) write(state.journal);
}

HostAdapterJournal TakeHostAdapterJournal() {
  AdapterState& state = State();
  std::lock_guard lock(state.mutex);
  return std::exchange(state.journal, {});
}

ScopedHostAdapter::ScopedHostAdapter(HostAdapterOffer offer) : previous_(CurrentHostAdapterOffer()) {
  ReplaceOffer(std::move(offer));
  AdapterState& state = State();
  std::lock_guard lock(state.mutex);
  ++state.recorders;
}

ScopedHostAdapter::~ScopedHostAdapter() {
  ReplaceOffer(std::move(previous_));
  AdapterState& state = State();
  std::lock_guard lock(state.mutex);
  --state.recorders;
}

}  // namespace platform::gfx
