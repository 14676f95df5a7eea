#pragma once
// Asking an object for one of its faces in a test.

#include <gtest/gtest.h>

#include "platform/com/ComPtr.h"

using platform::ComPtr;

// The interface I of an object, asserting that it answers it.
template <typename I, typename U>
ComPtr<I> Query(const ComPtr<U>& object) {
  ComPtr<I> result;
  EXPECT_EQ(object.As(result), S_OK);
  return result;
}
