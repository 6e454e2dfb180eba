// The game's executable: reads the command line and the data files, sets up the runtime and the
// outside services, picks a platform driver and plays from the boot scene.

#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "app/options.h"
#include "app/replay.h"
#include "app/trace.h"
#include "content/data.h"
#include "content/scenes.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/headless/headless.h"
#include "engine/services/services.h"
#include "game/flow/game_main.h"

#if __has_include("engine/platform/desktop/desktop.h") && defined(GAME_WITH_DESKTOP)
#include "engine/platform/desktop/desktop.h"
#define GAME_HAS_DESKTOP 1
#endif

namespace {

void ConfigureServices(const app::Options& o) {
  engine::ServiceSettings& s = engine::Services::Current().settings();
  for (const std::string& name : o.failServices) {
    if (name == "social") s.socialFails = true;
    if (name == "attribution") s.attributionFails = true;
    if (name == "analytics") s.analyticsFails = true;
  }
  if (const char* key = std::getenv("GAME_ATTRIBUTION_APP_KEY")) s.attributionAppKey = key;
}

std::unique_ptr<engine::Platform> ChoosePlatform(const app::Options& o, std::string& error) {
  if (o.headless) return std::make_unique<engine::HeadlessPlatform>();
#ifdef GAME_HAS_DESKTOP
  (void)error;
  return std::make_unique<engine::DesktopPlatform>();
#else
  error = "this build has no window; run with --headless";
  return nullptr;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  std::optional<app::Options> parsed = app::ParseOptions(argc, argv, error);
  if (!parsed) {
    std::fprintf(stderr, "game: %s\n", error.c_str());
    return 2;
  }
  const app::Options& o = *parsed;
  if (o.help) {
    std::fputs(app::UsageText(), stdout);
    return 0;
  }

  // Everything from outside is read and checked before the first frame.
  try {
    content::SetData(content::LoadGameData(o.dataFiles));
  } catch (const engine::DataError& e) {
    std::fprintf(stderr, "game: bad data file: %s\n", e.what());
    return 2;
  }
  std::unique_ptr<app::Replay> replay;
  if (!o.replayPath.empty()) {
    try {
      replay = std::make_unique<app::Replay>(app::Replay::Load(o.replayPath));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "game: %s\n", e.what());
      return 2;
    }
  }

  std::unique_ptr<engine::Platform> platform = ChoosePlatform(o, error);
  if (!platform) {
    std::fprintf(stderr, "game: %s\n", error.c_str());
    return 2;
  }

  engine::Runtime rt;
  if (o.headless) engine::HeadlessPlatform::SetUpScreen(rt);
  engine::Random::InitState(
      o.seed ? *o.seed : (o.headless ? 1ULL : static_cast<unsigned long long>(std::time(nullptr))));
  ConfigureServices(o);

  app::Trace trace;
  if (!o.tracePath.empty() && !trace.Open(o.tracePath)) {
    std::fprintf(stderr, "game: the trace file %s cannot be written\n", o.tracePath.c_str());
    return 2;
  }
  trace.Attach(rt);
#ifdef GAME_HAS_DESKTOP
  if (auto* desktop = dynamic_cast<engine::DesktopPlatform*>(platform.get())) {
    desktop->onPointer = [&trace](const engine::PointerEvent& e) {
      static const char* const kPhases[] = {"down", "move", "up"};
      trace.Emit({{"event", "pointer"},
                  {"phase", kPhases[static_cast<int>(e.phase)]},
                  {"x", e.x},
                  {"y", e.y}});
    };
  }
#endif
  app::Summary summary;
  if (o.summary) summary.Attach(rt);

  content::RegisterScenes(rt);
  const std::string start = o.scene.empty() ? content::kBootScene : o.scene;
  if (!rt.HasScene(start)) {
    std::fprintf(stderr, "game: there is no scene '%s'\n", start.c_str());
    return 2;
  }
  rt.LoadSceneNow(start);

  engine::RunOptions run;
  run.frames = o.frames >= 0 ? o.frames : (o.headless ? app::kDefaultHeadlessFrames : -1);
  run.screenshotPath = o.screenshotPath;
  run.screenshotFrame = o.atFrame;
  run.beforeFrame = [&](engine::Runtime& r, int frame) {
    if (replay) replay->Feed(r, frame);
  };
  int status = platform->Run(rt, run);

  if (o.summary) {
    summary.Print(rt, stdout);
    if (game::GameMain* gm = game::GameMain::Instance()) {
      std::printf("The game flow ended in %s.\n", game::GameMain::StateName(gm->CurrentState()));
    }
  }
  if (!o.sdkJournalPath.empty() &&
      !engine::Services::Current().journal().AppendTo(o.sdkJournalPath)) {
    status = status ? status : 1;
  }
  trace.Detach();
  return status;
}
