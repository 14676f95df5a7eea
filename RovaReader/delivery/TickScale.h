#pragma once
// value × numerator / denominator without overflow, truncated toward zero as
// the plain expression would be, and held to the INT64 range: time stamps of
// streams that start late (an edit of months, fragments stamped in seconds
// since 1970) times a sampling rate do not fit in 64 bits.

#include "platform/win/Types.h"

INT64 ScaleTicks(INT64 value, INT64 numerator, INT64 denominator);
