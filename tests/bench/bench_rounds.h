// What the Google Benchmark programs share: several interleaved rounds of every case, and the
// medians of the rounds kept for the ratios printed at the end.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// Five rounds of every case, interleaved, only their aggregates shown, each case run at least
// `minTime` seconds a round, unless the command line says otherwise. False when the command
// line holds what the library does not know.
inline bool InitializeRounds(int argc, char** argv, const char* minTime = "0.2") {
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                                       "--benchmark_report_aggregates_only=true",
                                       std::string("--benchmark_min_time=") + minTime};
  std::vector<char*> args(argv, argv + argc);
  for (size_t i = 0; i < defaults.size(); ++i) args.insert(args.begin() + 1 + static_cast<long>(i), &defaults[i][0]);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

// Keeps the medians of every case (named "function/arguments") while the console shows
// everything: wall time and processor time, in the unit the case reports.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        m_Medians[run.run_name.function_name + "/" + run.run_name.args] = {run.GetAdjustedRealTime(),
                                                                            run.GetAdjustedCPUTime()};
    ConsoleReporter::ReportRuns(runs);
  }
  // 0 when the case did not run.
  double Time(const std::string& name) const { return Find(name).first; }
  double ProcessorTime(const std::string& name) const { return Find(name).second; }

 private:
  std::pair<double, double> Find(const std::string& name) const {
    auto found = m_Medians.find(name);
    return found != m_Medians.end() ? found->second : std::pair<double, double>(0.0, 0.0);
  }
  std::map<std::string, std::pair<double, double>> m_Medians;
};

}  // namespace bench
