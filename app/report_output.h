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

// Prints the report on standard output, then writes the JSON and the page. False, with a message
// on standard error naming the file, when any of them could not be written.
bool PublishReport(const AttemptReport& report, const ReportOutputs& outputs);

}  // namespace app
