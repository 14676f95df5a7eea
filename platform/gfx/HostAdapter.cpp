#include "platform/gfx/HostAdapter.h"

namespace platform::gfx {
namespace {

struct AdapterState {
  std::mutex mutex;
  HostAdapterOffer offer;
  HostAdapterJournal journal;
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

void WriteHostAdapterJournal(const std::function<void(HostAdapterJournal&)>& write) {
  AdapterState& state = State();
  std::lock_guard lock(state.mutex);
  write(state.journal);
}

HostAdapterJournal TakeHostAdapterJournal() {
  AdapterState& state = State();
  std::lock_guard lock(state.mutex);
  return std::exchange(state.journal, {});
}

ScopedHostAdapter::ScopedHostAdapter(HostAdapterOffer offer) : previous_(CurrentHostAdapterOffer()) {
  ReplaceOffer(std::move(offer));
}

ScopedHostAdapter::~ScopedHostAdapter() { ReplaceOffer(std::move(previous_)); }

}  // namespace platform::gfx
