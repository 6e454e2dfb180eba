#pragma once
// The attempts' report as one self-contained page for people (`--report FILE.html`): no
// outside scripts, styles or fonts, every picture SVG. It shows the course from above (the
// ground, the dumbbell clusters, the enemies with their levels, the boss and its zone, the
// numbered walls) with where the attempts ended as a heat map coloured by what ended them; the
// failures by cause; the levels reached and the walls broken as histograms; and for a sweep the
// clear rate against the swept value (a grid: a coloured table).

#include <nlohmann/json.hpp>
#include <string>

#include "app/attempt_report.h"
#include "content/data.h"

namespace app {

// The page, from the report and the data the course is drawn from (the run's, before a sweep);
// `json` is the report's own JSON (AttemptReport::Json), when the caller has made it already.
std::string ReportPage(const AttemptReport& report, const content::GameData& data);
std::string ReportPage(const AttemptReport& report, const nlohmann::ordered_json& json,
                       const content::GameData& data);

}  // namespace app
