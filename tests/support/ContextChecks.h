// Checks of the request context for the framework's internal tests.
#pragma once

#include <gtest/gtest.h>

#include <Vorn/TestContext.h>

#include "InternalAccess.h"

namespace vorn_test {

// Expects the context to be idle: both flags down, nothing selected, nothing recorded.
inline void ExpectIdle(const Vorn::TestContext& context) {
  using Vorn::detail::InternalAccess;
  EXPECT_FALSE(InternalAccess::Terminated(context));
  EXPECT_FALSE(InternalAccess::Verbose(context));
  EXPECT_TRUE(InternalAccess::Selection(context).empty());
  EXPECT_TRUE(InternalAccess::Passed(context).empty());
  EXPECT_TRUE(InternalAccess::Failed(context).empty());
}

}  // namespace vorn_test
