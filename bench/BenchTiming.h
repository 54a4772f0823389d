#pragma once

#include <chrono>
#include <vector>

// The clock and the figures the benchmarks report.
using BenchClock = std::chrono::steady_clock;

double millisecondsSince(BenchClock::time_point start);
// The middle value (0 for none): one slow run on a noisy machine does not move it.
double median(std::vector<double> values);
