/*
 * Draws ids from one atomic counter, so concurrent callers get different numbers.
 */
#include "PaxContentParser/model/ContentIds.h"

#include <atomic>

namespace {

std::atomic<LONG> contentIds{0};

}  // namespace

LONG NextContentId() { return ++contentIds; }
