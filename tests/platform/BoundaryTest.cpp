/*
 * GuardResult hands a callable's own result through, S_FALSE included, and turns bad_alloc into
 * E_OUTOFMEMORY and the other throws here, even an int, into E_FAIL.
 */
#include "platform/com/Boundary.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(Boundary, TurnsExceptionsIntoResultCodes) {
  EXPECT_EQ(platform::GuardResult([] { return S_FALSE; }), S_FALSE);
  EXPECT_EQ(platform::GuardResult([]() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
  EXPECT_EQ(platform::GuardResult([]() -> HRESULT { throw std::length_error("too long"); }), E_FAIL);
  EXPECT_EQ(platform::GuardResult([]() -> HRESULT { throw 42; }), E_FAIL);
}

}  // namespace
