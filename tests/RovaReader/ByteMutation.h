#pragma once
// The mutation the container fuzzers make of a valid file: a few edits of
// flipped, replaced, erased and inserted bytes, cuts, and tokens of the
// format written over the bytes, so that identifiers and sizes are replaced
// whole. The random engine alone decides, so the same seed gives the same
// files.

#include <random>
#include <span>

#include "AudioFixtures.h"

Bytes MutateWithTokens(Bytes bytes, std::mt19937& random, std::span<const Bytes> tokens);
