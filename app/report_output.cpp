#include "app/report_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/line_file.h"
#include "app/report_page.h"
#include "content/data.h"

namespace app {

namespace {

bool WriteText(const std::string& text, const std::string& path, std::string& error) {
  LineFile file;
  if (!file.Open(path)) {
    error = std::strerror(errno);
    return false;
  }
  file.WriteLine(text);
  if (!file.Close()) {
    error = file.error();
    return false;
  }
  return true;
}

}  // namespace

bool WriteReport(const AttemptReport& report, const std::string& path, std::string& error) {
  return WriteText(report.Json().dump(1, ' ', false, nlohmann::json::error_handler_t::replace),
                   path, error);
}

bool PublishReport(const AttemptReport& report, const ReportOutputs& outputs) {
  report.Print(stdout);
  bool ok = true;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "game: writing the report failed: %s\n", std::strerror(errno));
    ok = false;
  }
  std::string why;
  if (!outputs.jsonPath.empty() && !WriteReport(report, outputs.jsonPath, why)) {
    std::fprintf(stderr, "game: writing the report to %s failed: %s\n", outputs.jsonPath.c_str(),
                 why.c_str());
    ok = false;
  }
  if (!outputs.htmlPath.empty() &&
      !WriteText(ReportPage(report, content::Data()), outputs.htmlPath, why)) {
    std::fprintf(stderr, "game: writing the report page to %s failed: %s\n",
                 outputs.htmlPath.c_str(), why.c_str());
    ok = false;
  }
  return ok;
}

}  // namespace app
