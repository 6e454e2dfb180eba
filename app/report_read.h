#pragma once
// Reports read back: a worker's attempts as they arrive, and shard reports to merge. Both are
// outside input, read strictly (engine::DataReader): whatever their bytes, they are taken whole
// or refused with one engine::DataError naming the file (or the worker) and the JSON path.

#include <string>

#include "app/attempt_report.h"
#include "engine/core/data.h"

namespace app {

// Reports can be large: every attempt of a long run.
constexpr size_t kMaxReportBytes = size_t(512) << 20;

// A whole number from `min` to `max`, of any size JSON holds (DataReader::Int stops at int).
long long ReadWhole(const engine::DataReader& r, long long min, long long max);

// One attempt as AttemptReport::AttemptJson wrote it, into a record of `report` (its seed, its
// causes, its sweep's values). `attempts` bounds the attempt numbers.
AttemptRecord ReadAttempt(const engine::DataReader& entry, AttemptReport& report, int attempts);

// A shard's report file as AttemptReport::Json wrote it (--shard K/N). Refused unless every
// member is what the game writes and the counts, histograms and times agree with its attempts
// (a report changed by hand is not taken).
AttemptReport ReadReport(const std::string& path);

}  // namespace app
