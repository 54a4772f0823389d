#pragma once

#include <QString>

// The benchmark table: 1,000,000 rows of 5 columns (integer key, short text,
// real, a 40-60 character text with non-ASCII letters, an integer that is
// NULL in every seventh row), built once and reused by later runs.
inline constexpr int kBenchRowCount = 1'000'000;
extern const QString kBenchTable;

QString benchDatabasePath();
// Opens the benchmark database as the process-wide connection, building it first when needed.
void openBenchDatabase();
