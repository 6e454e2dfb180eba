#pragma once
// Where the attempts' report goes: the console always, a JSON file (`--report FILE`) and a page
// for people (`--report FILE.html`, report_page.h) when asked.

#include <string>

#include "app/attempt_report.h"

namespace app {

struct ReportOutputs {
  std::string jsonPath;  // empty: none
  std::string htmlPath;  // empty: none
};

// Writes `report.Json()` to `path`. False with the reason in `error` when it fails.
bool WriteReport(const AttemptReport& report, const std::string& path, std::string& error);

// Writes the JSON and the page, each whole or not at all, then prints the report on standard
// output. The peak memory is read once the files' texts are made, and kept in `report`. False,
// with a message on standard error naming the file, when any of them could not be written.
bool PublishReport(AttemptReport& report, const ReportOutputs& outputs);

}  // namespace app
