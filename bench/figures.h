#pragma once
// What every bench program ends with: the fastest repetition of each benchmark, and one line
//   figure NAME VALUE TARGET pass|short
// for each target figure.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The machines are shared: each figure takes the fastest of several repetitions.
inline constexpr int kRepetitions = 5;

class Collector : public benchmark::ConsoleReporter {
 public:
  // Without colour: its escape codes would stand before the figure lines.
  Collector() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.run_name.function_name;
      const double t = run.GetAdjustedRealTime();
      if (!seconds.count(name) || t < seconds[name]) seconds[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

// The baseline of every ratio: memcpy of one page, 64000 bytes.
inline constexpr std::size_t kBaselineBytes = 64000;
inline void memcpy_page(benchmark::State& state) {
  std::vector<std::uint8_t> src(kBaselineBytes, 3), dst(kBaselineBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kBaselineBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}

inline void figure(const char* name, double value, double target) {
  std::printf("figure %s %.3f %.3f %s\n", name, value, target, value >= target ? "pass" : "short");
}

// A throughput in units a second, for the reader: on a shared machine it varies from run to run,
// so the figure that carries the target is its ratio to a baseline of the same run, printed next.
inline void absolute(const char* name, double value) {
  std::printf("absolute %s %.3f\n", name, value);
}

}  // namespace bench
