#pragma once
// The deferred details of the clips of one load, read in batches of as many
// clips as one IN list names: the first clip of a batch asked for a detail
// has the whole batch read, through the reader its loader gave.
//
// Threads: each batch has its own lock, held while it is read; clips are
// added only before the source is handed out.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "common/clips/ClipDeferredDetails.h"
#include "platform/win/Types.h"

class ClipDetailBatches final : public ClipDetailSource {
 public:
  // Fills details (as many as ids, empty) with the details of the clips
  // numbered ids in the cache; a failure when some could not be read.
  using Reader = std::function<HRESULT(const std::vector<INT>& ids, std::vector<ClipDetails>& details)>;

  explicit ClipDetailBatches(Reader reader) : reader_(std::move(reader)) {}

  // The slot of the clip numbered clipId.
  std::size_t Add(INT clipId);

  ClipDetails& Details(std::size_t slot) override;

 private:
  struct Batch {
    std::mutex lock;
    bool read = false;
    std::vector<ClipDetails> details;
  };

  Reader reader_;
  std::vector<INT> ids_;
  std::vector<std::unique_ptr<Batch>> batches_;
};
