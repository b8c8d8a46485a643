#include <gtest/gtest.h>

#include <vector>

#include "icons.h"

namespace {

struct Case {
  std::vector<int> Sides;
  int Wanted;
  std::size_t Chosen;
};

class BestIconImageTest : public ::testing::TestWithParam<Case> {};

TEST_P(BestIconImageTest, ExactElseSmallestLargerElseLargest) {
  const Case& c = GetParam();
  EXPECT_EQ(win32::BestIconImage(c.Sides, c.Wanted), c.Chosen);
}

// The sized phase icons hold 16, 20, 22, 24, 32, 48 and 64 pixels; the notification
// area asks for 16, 20, 24 or 32 at 100 to 200 %.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BestIconImageTest,
    ::testing::Values(Case{{16, 20, 22, 24, 32, 48, 64}, 16, 0},
                      Case{{16, 20, 22, 24, 32, 48, 64}, 20, 1},
                      Case{{16, 20, 22, 24, 32, 48, 64}, 24, 3},
                      Case{{16, 20, 22, 24, 32, 48, 64}, 32, 4},
                      Case{{16, 20, 22, 24, 32, 48, 64}, 28, 4},  // none of 28: 32
                      Case{{16, 20, 22, 24, 32, 48, 64}, 96, 6},  // none large enough
                      Case{{64, 16, 48, 32}, 24, 3},              // in any order
                      Case{{256, 48, 32, 16}, 16, 3}, Case{{32}, 16, 0}));

}  // namespace
