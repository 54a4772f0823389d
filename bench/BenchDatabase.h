#pragma once

#include <QString>

// The benchmark tables: `records` of 5 columns (integer key, short text, real, a 40-60
// character text with non-ASCII letters, an integer that is NULL in every seventh row), in
// files of 10 thousand, 1 million and 10 million rows next to the binary, each built once
// and reused by later runs.
inline constexpr int kBenchRowCount = 1'000'000;
inline constexpr int kSmallRowCount = 10'000;
inline constexpr int kHugeRowCount = 10'000'000;
extern const QString kBenchTable;

QString benchDatabasePath(int rows = kBenchRowCount);
// Builds the file of that many rows unless it is there already; returns its path.
QString ensureBenchDatabase(int rows);
// Opens the million-row database as the process-wide connection, building it first when needed.
void openBenchDatabase();
