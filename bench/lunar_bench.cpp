// The lunar arithmetic over the whole range of years the window offers, 1600 to 3600:
// every day through ScaledPhase, every month through PrincipalPhaseDays.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "lunar.h"

namespace {

constexpr int kFirstYear = 1600;
constexpr int kLastYear = 3600;

std::vector<lunar::Date> AllDays() {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<lunar::Date> days;
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    for (int month = 1; month <= 12; ++month) {
      const int length = month == 2 && leap ? 29 : kDays[month - 1];
      for (int day = 1; day <= length; ++day) {
        days.push_back({static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(month),
                        static_cast<std::uint16_t>(year)});
      }
    }
  }
  return days;
}

// One iteration is the full sweep of 730,851 days.
void BM_ScaledPhaseAllDays(benchmark::State& state) {
  const std::vector<lunar::Date> days = AllDays();
  for (auto _ : state) {
    for (const lunar::Date& date : days) {
      benchmark::DoNotOptimize(lunar::ScaledPhase(date));
    }
  }
  state.counters["days"] = static_cast<double>(days.size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(days.size()));
}
BENCHMARK(BM_ScaledPhaseAllDays)->Unit(benchmark::kMillisecond);

// One iteration is all 24,012 months.
void BM_PrincipalPhaseDaysAllMonths(benchmark::State& state) {
  for (auto _ : state) {
    for (int year = kFirstYear; year <= kLastYear; ++year) {
      for (int month = 1; month <= 12; ++month) {
        benchmark::DoNotOptimize(lunar::PrincipalPhaseDays(static_cast<std::uint16_t>(year),
                                                           static_cast<std::uint16_t>(month)));
      }
    }
  }
  state.counters["months"] = (kLastYear - kFirstYear + 1) * 12;
  state.SetItemsProcessed(state.iterations() * (kLastYear - kFirstYear + 1) * 12);
}
BENCHMARK(BM_PrincipalPhaseDaysAllMonths)->Unit(benchmark::kMillisecond);

// One iteration is the full sweep of days: two ScaledPhase values per day.
void BM_PictureIndexOfDateAllDays(benchmark::State& state) {
  const std::vector<lunar::Date> days = AllDays();
  for (auto _ : state) {
    for (const lunar::Date& date : days) {
      benchmark::DoNotOptimize(lunar::PictureIndexOfDate(date));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(days.size()));
}
BENCHMARK(BM_PictureIndexOfDateAllDays)->Unit(benchmark::kMillisecond);

}  // namespace
