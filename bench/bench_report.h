#pragma once
// What every benchmark program prints after Google Benchmark's own table: the same work done by
// us and by the library a user would otherwise pick, side by side with their ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Google Benchmark's console table, and the time per iteration of every run kept by name,
// in nanoseconds whatever the run's unit. With --benchmark_repetitions the fastest repetition
// stands: the machine's other load only ever adds time. The aggregates of repeated runs are kept
// under their own names too ("<run>_median").
//
// Real time by default; a program whose rows are all one thread's computing (pixel kernels,
// pinned to one core) asks for processor time instead, which the machine's other load does not
// stretch while the program waits for its turn.
class CTimeKeepingReporter : public benchmark::ConsoleReporter {
 public:
  enum class EClock { Real, Processor };
  explicit CTimeKeepingReporter(EClock clock = EClock::Real) : m_clock(clock) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      Keep(m_nanoseconds, run,
           m_clock == EClock::Real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime());
      Keep(m_processorNanoseconds, run, run.GetAdjustedCPUTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Nanoseconds per iteration of the named run, or 0 when no such run finished: of the clock the
  // reporter was made for, or of processor time.
  double Nanoseconds(const std::string& name) const { return Find(m_nanoseconds, name); }
  double ProcessorNanoseconds(const std::string& name) const {
    return Find(m_processorNanoseconds, name);
  }

 private:
  static void Keep(std::map<std::string, double>& kept, const Run& run, double time) {
    const double ns = time * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    const auto found = kept.find(run.benchmark_name());
    if (run.run_type == Run::RT_Aggregate || found == kept.end() || ns < found->second)
      kept[run.benchmark_name()] = ns;
  }
  static double Find(const std::map<std::string, double>& kept, const std::string& name) {
    const auto found = kept.find(name);
    return found == kept.end() ? 0 : found->second;
  }

  EClock m_clock;
  std::map<std::string, double> m_nanoseconds;
  std::map<std::string, double> m_processorNanoseconds;
};

// One line of a comparison: what the work is, and the names of our run and the comparator's.
struct CComparisonRow {
  std::string what;
  std::string ours;
  std::string theirs;
};

// Prints one line a row: both times in `unit` (nsPerUnit nanoseconds each) and ours / theirs,
// of the reporter's clock or, with `processorTime`, of processor time. Rows whose runs did not
// both finish are left out.
inline void PrintComparisonTable(const CTimeKeepingReporter& reporter,
                                 const std::vector<CComparisonRow>& rows, const char* theirName,
                                 double nsPerUnit, const char* unit, bool processorTime = false) {
  std::printf("%-34s %12s %12s %8s   (%s, lower is better)\n", "", "ours", theirName, "ratio",
              unit);
  const auto time = [&reporter, processorTime](const std::string& name) {
    return processorTime ? reporter.ProcessorNanoseconds(name) : reporter.Nanoseconds(name);
  };
  for (const CComparisonRow& row : rows) {
    const double ours = time(row.ours);
    const double theirs = time(row.theirs);
    if (ours == 0 || theirs == 0) continue;
    std::printf("%-34s %12.3f %12.3f %8.2f\n", row.what.c_str(), ours / nsPerUnit,
                theirs / nsPerUnit, ours / theirs);
  }
  std::printf("ratio = ours / %s (at most 1 means ours is as fast or faster)\n", theirName);
}
