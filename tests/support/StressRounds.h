#pragma once
// How many rounds a stress test runs: all of them, or a tenth under
// ThreadSanitizer, which makes each round many times slower and still
// watches every step of the rounds it runs.

constexpr int StressRounds(int rounds) {
#ifdef __SANITIZE_THREAD__
  return rounds / 10;
#else
  return rounds;
#endif
}
