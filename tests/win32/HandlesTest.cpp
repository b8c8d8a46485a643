/*
 * Checks that the owning template releases each handle exactly once, using made-up handles and a
 * release function that only logs them, in order, to a shared vector.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "handles.h"

namespace {

std::vector<HWND> g_released;
void Record(HWND window) {
  g_released.push_back(window);
}
using Owner = win32::Unique<HWND, Record>;

HWND Fake(int n) {
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(n));
}

class HandlesTest : public ::testing::Test {
 protected:
  // The log is global, so releases from an earlier test would otherwise count in the next.
  void SetUp() override { g_released.clear(); }
};

TEST_F(HandlesTest, EachHandleIsReleasedOnceThroughMovesAndResets) {
  {
    Owner a(Fake(1));
    Owner b(std::move(a));
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.Get(), Fake(1));
    Owner c(Fake(2));
    c = std::move(b);  // 2 goes now; 1 moves on
    EXPECT_EQ(g_released, std::vector<HWND>{Fake(2)});
    c.Reset(Fake(3));  // 1 goes
    EXPECT_EQ(c.Get(), Fake(3));
  }
  // Handle 3 is logged only when c leaves the scope; a and b, moved from, add nothing.
  EXPECT_EQ(g_released, (std::vector<HWND>{Fake(2), Fake(1), Fake(3)}));
}

TEST_F(HandlesTest, DetachedAndEmptyOwnersReleaseNothing) {
  {
    Owner empty;
    Owner detached(Fake(4));
    EXPECT_EQ(detached.Detach(), Fake(4));
  }
  EXPECT_TRUE(g_released.empty());
}

}  // namespace
