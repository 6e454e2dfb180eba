#include "app/report_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/report_page.h"
#include "content/data.h"
#include "engine/core/atomic_file.h"

namespace app {

namespace {

std::string JsonText(const nlohmann::ordered_json& json) {
  return json.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

bool WriteReport(const AttemptReport& report, const std::string& path, std::string& error) {
  // Whole or not at all: a full disk leaves an earlier report as it was.
  return engine::WriteWholeFile(path, JsonText(report.Json()), &error);
}

bool PublishReport(AttemptReport& report, const ReportOutputs& outputs) {
  // For many attempts the report's texts are the largest things the run makes: they are made
  // before the peak memory is read, so that the figure printed and written counts them.
  nlohmann::ordered_json json;
  std::string jsonText, page;
  if (!outputs.jsonPath.empty() || !outputs.htmlPath.empty()) json = report.Json();
  if (!outputs.jsonPath.empty()) jsonText = JsonText(json);
  if (!outputs.htmlPath.empty()) page = ReportPage(report, json, content::Data());
  report.peakResidentKb = std::max(report.peakResidentKb, PeakResidentKb());
  if (!outputs.jsonPath.empty()) {
    json["memory"]["peak_resident_kb"] = report.peakResidentKb;
    jsonText = JsonText(json);
  }

  bool ok = true;
  std::string why;
  if (!outputs.jsonPath.empty() && !engine::WriteWholeFile(outputs.jsonPath, jsonText, &why)) {
    std::fprintf(stderr, "game: writing the report to %s failed: %s\n", outputs.jsonPath.c_str(),
                 why.c_str());
    ok = false;
  }
  if (!outputs.htmlPath.empty() && !engine::WriteWholeFile(outputs.htmlPath, page, &why)) {
    std::fprintf(stderr, "game: writing the report page to %s failed: %s\n",
                 outputs.htmlPath.c_str(), why.c_str());
    ok = false;
  }
  report.Print(stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "game: writing the report failed: %s\n", std::strerror(errno));
    ok = false;
  }
  return ok;
}

}  // namespace app
