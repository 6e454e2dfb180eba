// The course and tuning files as a designer edits them: the shipped course is taken as it is;
// an edit that leaves the course unfinishable, or above the totals, is refused naming the file,
// the JSON path and why; one that is merely odd is taken with one warning line.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "content/data.h"
#include "engine/core/log.h"

namespace {

using Json = nlohmann::json;
using engine::LogCapture;
using engine::LogLevel;

// Parses a fresh copy on every call, so one case's edits never reach the next.
Json BuiltIn(const char* name) { return Json::parse(content::BuiltInFile(name)); }

// Each function changes the parsed file in place. An empty one leaves its file as shipped, which
// is why `Read({})` tests the built-in data itself.
struct Edited {
  std::function<void(Json& course)> course = nullptr;
  std::function<void(Json& tuning)> tuning = nullptr;
};

// The built-in files with the edits applied, read as the game reads them. Returns the refusal's
// text, or "" when the files were taken (their warnings in `log`).
std::string Read(const Edited& e) {
  // Both files go through the same replace step even when only one is edited, so a message about
  // either carries its "my/" name, and the cases below can match it from the first character.
  Json course = BuiltIn("course.json"), tuning = BuiltIn("tuning.json");
  if (e.course) e.course(course);
  if (e.tuning) e.tuning(tuning);
  content::DataFiles files;
  files.Replace("course.json", course.dump(), "my/course.json");
  files.Replace("tuning.json", tuning.dump(), "my/tuning.json");
  try {
    // The data read is dropped, because only acceptance matters here. An exception other than
    // `DataError` is not turned into a refusal: it leaves this function and fails the test.
    content::ReadGameData(files);
  } catch (const engine::DataError& err) {
    return err.what();
  }
  return "";
}

// Lines of other levels are left out, so an empty result does not mean that nothing was logged.
std::vector<std::string> Warnings(const LogCapture& log) {
  std::vector<std::string> out;
  for (const auto& l : log.lines()) {
    if (l.level == LogLevel::Warning) out.push_back(l.text);
  }
  return out;
}

// Slots of `count` dumbbells, each with an enemy when `enemies`, along the shipped course.
Json Slots(int n, int count, bool enemies) {
  // Starts as an array so that `n` = 0 gives an empty list and not a JSON null.
  Json slots = Json::array();
  for (int i = 0; i < n; ++i) {
    // The grid has 100 x 100 = 10000 cells, so a count up to 10000 fits and does not bring in the
    // warning about a count above the cells.
    Json s = {{"cluster",
               {{"position", {0.0, 0.0, 9.0}},
                {"grid", {100, 100}},
                {"cellSpacing", 1.0},
                {"count", count},
                {"colorType", "Dumbbell"}}}};
    // Without enemies the key is absent altogether, not null.
    if (enemies) {
      s["enemy"] = {
          {"position", {2.0, 0.0, 15.0}}, {"level", 3}, {"levelUpCount", 0}, {"colorType", "Red"}};
    }
    slots.push_back(s);
  }
  return slots;
}

TEST(CourseDataTest, TheShippedFilesAreTakenWithoutAWord) {
  LogCapture log;
  EXPECT_EQ(Read({}), "");
  // The streamed `front()` is evaluated only when the expectation fails, that is, when there is at
  // least one warning, so it is not called on an empty list.
  EXPECT_TRUE(Warnings(log).empty()) << Warnings(log).front();
}

// Each case breaks one rule and expects the path of the value that breaks it. For the totals this
// is the slot where the running sum first goes over: with 10000 dumbbells a slot, slots 0 and 1
// reach exactly 20000, which is still allowed, and slot 2 is named. In the same way the 2001st
// enemy is the one at index 2000. Too many slots are reported on the list itself.
TEST(CourseDataTest, ACourseThatCannotBeFinishedOrIsTooBigIsRefusedNamingThePathAndWhy) {
  struct Case {
    const char* what;
    Edited edit;
    const char* path;
    const char* why;
  } cases[] = {
      {"a spot beside the ground",
       {[](Json& c) {
         c["boss"]["spot"] = {20.0, 0.0, 87.5};
       }},
       "my/course.json: /boss/spot/0: ",
       "cannot reach it"},
      {"a spot before the ground's start",
       {[](Json& c) {
         c["boss"]["spot"] = {0.0, 0.0, -30.0};
       }},
       "my/course.json: /boss/spot/2: ",
       "cannot reach it"},
      {"a spot beyond a corner of the ground, near enough on each side alone",
       {[](Json& c) {
         // The spot is off in x and in z by a little, so only a check of both together can refuse
         // it; the message then names z.
         c["boss"]["spot"] = {4.0, 0.0, -9.4};
       }},
       "my/course.json: /boss/spot/2: ",
       "cannot reach it"},
      {"a zone off the course's width",
       {[](Json& c) {
         c["boss"]["zone"]["center"] = {20.0, 1.0, 82.0};
       }},
       "my/course.json: /boss/zone/center/0: ",
       "out of reach"},
      {"a zone in the air",
       {[](Json& c) {
         c["boss"]["zone"]["center"] = {0.0, 9.0, 82.0};
       }},
       "my/course.json: /boss/zone/center/1: ",
       "out of reach"},
      {"a zone under the ground",
       {[](Json& c) {
         c["boss"]["zone"]["center"] = {0.0, -3.0, 82.0};
       }},
       "my/course.json: /boss/zone/center/1: ",
       "out of reach"},
      {"a zone of no size",
       {[](Json& c) {
         c["boss"]["zone"]["size"] = {8.0, 3.0, 1e-6};
       }},
       "my/course.json: /boss/zone/size/2: ",
       "from 0.01"},
      {"a zone past the ground's end",
       {[](Json& c) {
         c["boss"]["zone"]["center"] = {0.0, 1.0, 170.0};
       }},
       "my/course.json: /boss/zone/center/2: ",
       "before its end"},
      {"a zone before the ground's start",
       {[](Json& c) {
         c["boss"]["zone"]["center"] = {0.0, 1.0, -40.0};
       }},
       "my/course.json: /boss/zone/center/2: ",
       "out of reach"},
      {"a zone around the player's start",
       {[](Json& c) {
         c["boss"]["zone"]["center"] = {0.0, 1.0, 0.5};
       }},
       "my/course.json: /boss/zone: ",
       "before the title"},
      {"a player starting above the ground",
       {[](Json& c) {
         c["player"]["position"] = {0.0, 2.0, 0.0};
       }},
       "my/course.json: /player/position/1: ",
       "on the ground"},
      {"a player starting below the ground",
       {[](Json& c) {
         c["player"]["position"] = {0.0, -1.0, 0.0};
       }},
       "my/course.json: /player/position/1: ",
       "on the ground"},
      {"walls 9,999 units away",
       {[](Json& c) {
         c["walls"]["start"] = {0.0, 0.0, 9999.0};
       }},
       "my/course.json: /walls/start/2: ",
       "ten minutes"},
      {"a knock-back speed of 0.1",
       {[](Json& c) { c["boss"]["blowVelocity"] = 0.1; }},
       "my/course.json: /boss/blowVelocity: ",
       "ten minutes"},
      {"a boss more than ten minutes' walk away",
       {[](Json& c) {
         // Ground, boss, spot, zone and walls all move out together, so that the length of the
         // walk is the only thing wrong. Moving the boss alone could trip another rule first, such
         // as the zone having to lie before the ground's end. The distance of 3590 units in ten
         // minutes is about 6 units a second.
         c["ground"]["end"] = 3700.0;
         c["boss"]["position"] = {0.0, 0.0, 3600.0};
         c["boss"]["spot"] = {0.0, 0.0, 3595.5};
         c["boss"]["zone"]["center"] = {0.0, 1.0, 3590.0};
         c["walls"]["start"] = {0.0, 0.0, 3608.0};
       }},
       "my/course.json: /boss/zone/center/2: ",
       "ten minutes"},
      {"fewer body models than the tuning's thresholds",
       {[](Json& c) {
         c["player"]["models"] = {0, 1};
       }},
       "my/course.json: /player/models: ",
       "3 body-model thresholds"},
      {"sixty thousand dumbbells",
       {[](Json& c) { c["slots"] = Slots(6, 10000, false); }},
       "my/course.json: /slots/2/cluster/count: ",
       "at most 20000 dumbbells"},
      {"more enemies than the limit",
       {[](Json& c) { c["slots"] = Slots(2001, 0, true); }},
       "my/course.json: /slots/2000/enemy: ",
       "at most 2000 enemies"},
      {"more slots than the limit",
       {[](Json& c) { c["slots"] = Slots(4001, 0, false); }},
       "my/course.json: /slots: ",
       "at most 4000 stage slots, found 4001"},
      {"a size curve that dips below zero between its keys",
       {nullptr,
        [](Json& t) {
          // Both keys are above 0, so a check of the keys alone would accept this curve. It leaves
          // level 1 at 1.0 with a slope of -0.5, which uses up the whole value in about two
          // levels.
          t["player"]["addScale"] = {{{"time", 1}, {"value", 1.0}, {"in", 0}, {"out", -0.5}},
                                     {{"time", 70}, {"value", 2.4}, {"in", 0}, {"out", 0}}};
        }},
       "my/tuning.json: /player/addScale: ",
       "above 0 at every level from 0 to 70"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    const std::string err = Read(c.edit);
    // `rfind` from position 0 matches only at the start of the text. The ": " that ends each path
    // keeps a longer path from passing for a shorter one, and an accepted file, which gives "",
    // fails here too.
    EXPECT_EQ(err.rfind(c.path, 0), 0u) << c.what << ": " << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << c.what << ": " << err;
  }
}

// These edits must be accepted and also warned about. A start off to the side is merely odd,
// whereas a start off the ground's height is refused in the test above.
TEST(CourseDataTest, AnOddCourseIsTakenWithOneWarningNamingThePath) {
  struct Case {
    const char* what;
    std::function<void(Json&)> edit;
    const char* warning;
  } cases[] = {
      {"a cluster's count above its cells", [](Json& c) { c["slots"][0]["cluster"]["count"] = 20; },
       "my/course.json: /slots/0/cluster/count: 20 dumbbells on a grid of 9 cells: only 9"},
      {"a zone a character can walk round",
       [](Json& c) {
         c["boss"]["zone"]["size"] = {2.0, 3.0, 2.0};
       },
       "my/course.json: /boss/zone/size: a zone narrower than the course"},
      {"a start beside the course",
       [](Json& c) {
         c["player"]["position"] = {6.0, 0.0, 0.0};
       },
       "my/course.json: /player/position: a start outside where the character can stand"},
      {"a boss at the level cap", [](Json& c) { c["boss"]["level"] = 70; },
       "my/course.json: /boss/level: a boss at level 70 cannot be beaten"},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so the count of one below covers this case's warnings alone.
    LogCapture log;
    EXPECT_EQ(Read({c.edit, nullptr}), "") << c.what;
    const std::vector<std::string> warnings = Warnings(log);
    // Must be an ASSERT, since the next line reads `warnings[0]`. A failure here ends the test and
    // the remaining cases do not run.
    ASSERT_EQ(warnings.size(), 1u) << c.what;
    EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << c.what << ": " << warnings[0];
  }
}

// The benchmarks' huge course, as a file: the totals' limits leave it playable.
TEST(CourseDataTest, ATenThousandDumbbellCourseStaysWithinTheTotals) {
  LogCapture log;
  EXPECT_EQ(Read({[](Json& c) {
              // 1000 slots, 10000 dumbbells and 1000 enemies, against limits of 4000, 20000 and
              // 2000.
              Json slots = Slots(1000, 10, true);
              for (int i = 0; i < 1000; ++i) {
                // 4 x 3 = 12 cells hold the 10 dumbbells, so no cell warning is due.
                slots[i]["cluster"]["grid"] = {4, 3};
                // Clusters alternate between the two sides and run from z = 9 to 9 + 0.5 * 999 =
                // 508.5. The enemies all keep the position that `Slots` gave them.
                slots[i]["cluster"]["position"] = {i % 2 ? 1.8 : -1.8, 0.0, 9.0 + 0.5 * i};
              }
              c["slots"] = slots;
            }}),
            "");
  EXPECT_TRUE(Warnings(log).empty());
}

}  // namespace
