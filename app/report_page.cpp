#include "app/report_page.h"

namespace app {

std::string ReportPage(const AttemptReport& report, const content::GameData& data) {
  (void)report;
  (void)data;
  return "<!doctype html><title>report</title>";
}

}  // namespace app
