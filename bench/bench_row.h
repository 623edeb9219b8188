// One line of the benchmark table: a figure measured beside its baseline in
// the same run. Plain value; the programs collect rows and write them as tab
// separated lines that run_bench.sh folds into its table.
#ifndef BENCH_BENCH_ROW_H_
#define BENCH_BENCH_ROW_H_

#include <cmath>
#include <string>
#include <vector>

struct BenchRow {
  std::string figure;
  double value = NAN;
  std::string unit;
  std::string baseline;         // what the baseline is; empty for none
  double baseline_value = NAN;  // NAN: no baseline
};

// figure TAB value TAB unit TAB baseline TAB baseline value, one row a line;
// "-" for a missing number. Appends to the file; false when it can't.
bool AppendBenchRows(const std::string& path,
                     const std::vector<BenchRow>& rows);

#endif  // BENCH_BENCH_ROW_H_
