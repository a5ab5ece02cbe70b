/*
 * Checks how RandomSeed picks its value from two inputs, a clock and an entropy callable. The
 * parameterized test gives it sources that throw and expects a seed that follows the clock; the
 * last test gives it a working source and expects that source's value unchanged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>

#include "FakeClock.h"
#include "app/Clock.h"

namespace kwq {
namespace {

using test::FakeClock;

// The tick of system_clock is platform-defined, hence the cast. A tick coarser than a nanosecond
// would round away the 1 ns between the two clocks below.
FakeClock At(std::chrono::nanoseconds sinceEpoch) {
  return FakeClock(std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch)));
}

struct FailingSource {
  const char* name;
  std::function<std::uint32_t()> entropy;
};

// GoogleTest finds this by argument-dependent lookup, so a failure shows the source's name instead
// of the struct's raw bytes.
void PrintTo(const FailingSource& source, std::ostream* os) { *os << source.name; }

class FailingEntropyTest : public testing::TestWithParam<FailingSource> {};

// No failure of the entropy source ends the program: the seed then follows the clock.
TEST_P(FailingEntropyTest, SeedsFromTheClock) {
  const FakeClock early = At(std::chrono::nanoseconds(1'000'000'001));
  const FakeClock late = At(std::chrono::nanoseconds(1'000'000'002));
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  ASSERT_NO_THROW(first = RandomSeed(early, GetParam().entropy));
  ASSERT_NO_THROW(second = RandomSeed(late, GetParam().entropy));
  EXPECT_NE(first, second);
  // An equal clock reading must give an equal seed, so nothing else may vary the fallback.
  EXPECT_EQ(RandomSeed(early, GetParam().entropy), first);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, FailingEntropyTest,
    testing::Values(
        FailingSource{"throws", []() -> std::uint32_t { throw std::runtime_error("no entropy"); }},
        // The standard library's own failure: a device it cannot open.
        FailingSource{"unopenable_device",
                      [] {
                        std::random_device device("no-such-entropy-source");
                        return device();
                      }}),
    [](const testing::TestParamInfo<FailingSource>& info) { return info.param.name; });

TEST(RandomSeed, TakesAWorkingSourcesValue) {
  const FakeClock clock = At(std::chrono::nanoseconds(5));
  EXPECT_EQ(RandomSeed(clock, [] { return 123456789u; }), 123456789u);
}

}  // namespace
}  // namespace kwq
