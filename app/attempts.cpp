/*
 * Plays attempt after attempt by reloading the main scene, and records how each one ends. The
 * scene builder seeds the random numbers and moves the plan on; the listener for loaded scenes
 * then closes the running record and opens the next one. Between two loads, game events fill the
 * current record, and a check after each frame restarts an attempt that has taken too long. Once
 * the plan hands out an attempt that is not counted, recording stops and the run ends at the
 * title. The builder and the runner have to share one plan, or the numbers recorded would not
 * match the seeds played.
 */
#include "app/attempts.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

#include "content/scenes.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/flow/game_events.h"
#include "game/flow/game_main.h"
#include "game/player/player.h"

namespace app {

using Outcome = AttemptRecord::Outcome;

EveryNthAttempt::EveryNthAttempt(int first, int stride, int total)
    : first_(first), stride_(std::max(stride, 1)) {
  // Rounds up, so a last partial stride still counts: first 2, stride 4 and total 10 give (8 + 3)
  // / 4 = 2, the attempts 2 and 6. The stride is raised to at least 1, which also keeps this
  // division valid.
  count_ = total > first ? (total - first + stride_ - 1) / stride_ : 0;
}

PlannedAttempt EveryNthAttempt::Plan() {
  const int k = begun_;
  // Goes one past the count and stops there, so further calls keep returning an attempt that is
  // not counted and the number does not grow without end.
  if (begun_ <= count_) ++begun_;
  return {first_ + k * stride_, k < count_};
}

void SeedEachAttempt(engine::Runtime& rt, uint64_t seed,
                     std::function<void(int index, uint64_t seed)> onAttempt,
                     std::shared_ptr<AttemptPlan> plan) {
  // The runtime copies a scene's builder for each load: the count lives outside the builder.
  auto next = std::make_shared<int>(0);
  rt.RegisterScene(content::kMainScene, [seed, next, onAttempt, plan](engine::Runtime& r) {
    const int index = plan ? plan->Begin().index : (*next)++;
    const uint64_t s = seed + static_cast<uint64_t>(index);
    // Seeded before the scene is built, so that random numbers drawn while building depend on this
    // attempt's seed alone and not on the attempts before it. With seed 100, attempt 3 gets 103
    // whichever process plays it.
    engine::Random::InitState(s);
    // The attempt's physics steps fall on the same of its frames however long the run has been.
    r.time().fixedAccumulator = 0.0;
    if (onAttempt) onAttempt(index, s);
    content::BuildMainScene(r);
  });
}

// The body has to use the member `plan_`, since the parameter has been moved from by then.
AttemptRunner::AttemptRunner(std::shared_ptr<AttemptPlan> plan, AttemptReport heading,
                             RecordSink sink)
    : plan_(std::move(plan)), heading_(std::move(heading)), sink_(std::move(sink)) {
  // Written once here so that every page of it is part of the process from the start (a runner
  // that streams its records keeps none).
  if (!sink_) records_.assign(static_cast<size_t>(std::max(plan_->Capacity(), 0)), AttemptRecord{});
}

// The listeners hold a pointer to this runner, so they must be gone before it is.
AttemptRunner::~AttemptRunner() { Detach(); }

void AttemptRunner::Attach(engine::Runtime& rt) {
  rt_ = &rt;
  wallStart_ = std::chrono::steady_clock::now();
  sceneListener_ = rt.AddSceneLoadedListener([this](const std::string& name) {
    if (name != content::kMainScene || !rt_) return;
    // The old attempt is closed first, because beginning the next one clears `current_`.
    if (inAttempt_) EndAttempt(*rt_);
    BeginAttempt(*rt_);
  });
  logSink_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view) {
    warnings_ += level == engine::LogLevel::Warning;
    errors_ += level == engine::LogLevel::Error;
  });
  eventSink_ = game::AddEventSink([this](const game::GameEvent& e) {
    // Events outside an attempt, such as those after the last one, must not change a record
    // already handed over.
    if (!inAttempt_) return;
    auto cause = [this](std::string text) {
      auto it = std::find(causes_.begin(), causes_.end(), text);
      if (it == causes_.end()) it = causes_.insert(causes_.end(), std::move(text));
      current_.cause = static_cast<int16_t>(it - causes_.begin());
    };
    if (e.name == "boss") current_.levelAtBoss = static_cast<int16_t>(e.Int("player_level", 1));
    if (e.name == "level") {
      // Takes the larger level, so the record never falls back if an event reports a lower one.
      current_.level = static_cast<int16_t>(std::max<int>(current_.level, e.Int("to", 1)));
    } else if (e.name == "fight" || e.name == "boss") {
      const std::string_view outcome = e.Str("outcome");
      const std::string who =
          e.name == "boss" ? std::string("the boss") : std::string(e.Str("enemy", "an enemy"));
      if (outcome == "lose") cause("lost to " + who);
      if (outcome == "draw") cause("draw with " + who);
    } else if (e.name == "wall_break") {
      ++current_.walls;
    } else if (e.name == "result") {
      // Until this event the outcome stays Abandoned, the record's default, and AfterFrame takes
      // that to mean that the attempt is still open.
      current_.outcome = e.Str("sequence") == "clear" ? Outcome::Clear : Outcome::Failed;
      MarkWhereItEnds();
    }
  });
}

void AttemptRunner::Detach() {
  // Makes a second call harmless: Finish detaches, and the destructor does so again.
  if (!rt_) return;
  rt_->RemoveSceneLoadedListener(sceneListener_);
  game::RemoveEventSink(eventSink_);
  engine::Log::RemoveSink(logSink_);
  rt_ = nullptr;
}

void AttemptRunner::BeginAttempt(engine::Runtime& rt) {
  // The load after this process's last attempt is followed to its title, not counted.
  if (!plan_->current().counted) {
    over_ = true;
    return;
  }
  inAttempt_ = true;
  current_ = {};
  current_.index = plan_->current().index;
  // The runtime's counters run on from one attempt to the next, so the start is kept and
  // EndAttempt takes the difference.
  startFrame_ = rt.time().frameCount;
  startTime_ = rt.time().time;
}

void AttemptRunner::EndAttempt(engine::Runtime& rt) {
  inAttempt_ = false;
  // Given up: the cause is that no result came, whatever happened before.
  if (current_.outcome == Outcome::Abandoned) current_.cause = -1;
  current_.frames = rt.time().frameCount - startFrame_;
  current_.seconds = static_cast<float>(rt.time().time - startTime_);
  current_.residentKb = ResidentKb();
  current_.heapBytes = HeapBytes();
  // The causes go along with the record because it holds just an index into them. Without a sink
  // the record fills the next slot set aside by the constructor, which avoids growing the list
  // while memory is being measured.
  if (sink_) {
    sink_(current_, causes_);
  } else if (static_cast<size_t>(ended_) < records_.size()) {
    records_[static_cast<size_t>(ended_)] = current_;
  }
  ++ended_;
}

// Has to run while the player still exists, so at the result or before the reload. Without a
// player `placed` stays false, and the report then leaves the position out.
void AttemptRunner::MarkWhereItEnds() {
  game::GameMain* gm = game::GameMain::Instance();
  game::Player* player = gm ? gm->Player() : nullptr;
  if (!player) return;
  const engine::Vector3 at = player->transform().position();
  current_.x = at.x;
  current_.z = at.z;
  current_.placed = true;
}

bool AttemptRunner::AfterFrame(engine::Runtime& rt) {
  if (over_) {
    // Done once the attempt after the last shows its title, as a person would see it.
    game::GameMain* gm = game::GameMain::Instance();
    return !(gm && gm->CurrentState() == game::GameMain::GameState::Title);
  }
  // No result in ten minutes: start again, as a person would; a fight already lost at the last
  // moment gets the time its result screen needs.
  const int limit = kMaxAttemptFrames + (current_.cause >= 0 ? kResultGraceFrames : 0);
  if (inAttempt_ && current_.outcome == Outcome::Abandoned &&
      rt.time().frameCount - startFrame_ >= limit) {
    MarkWhereItEnds();
    // The listener for this load ends the attempt with its outcome still Abandoned and starts the
    // next one.
    rt.LoadScene(content::kMainScene);
  }
  return true;
}

void AttemptRunner::Drive(engine::RunOptions& run, int frames, std::shared_ptr<bool> playedOut) {
  run.frames = frames >= 0 ? frames : frameLimit();
  run.afterFrame = [this, playedOut](engine::Runtime& r, int) {
    // AfterFrame returns true to go on, so its opposite is stored for the caller. That tells a run
    // that played out its plan from one that stopped at the frame limit.
    return !(*playedOut = !AfterFrame(r));
  };
  engine::Log::SetConsole(false);
  engine::Log::AddSink([](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Info) return;
    std::fprintf(stderr, "[%s] %.*s\n", engine::LogLevelName(level), static_cast<int>(text.size()),
                 text.data());
  });
}

bool AttemptRunner::Finish(engine::Runtime& rt,
                           const std::function<bool(AttemptReport&)>& publish) {
  // Detached first, so that warnings logged while publishing are not counted in the report.
  Detach();
  AttemptReport report = Report(rt);
  return publish(report);
}

int AttemptRunner::frameLimit() const {
  const long long perAttempt = kMaxAttemptFrames + kResultGraceFrames + 3600;
  // Calculated in 64 bits, since many attempts would overflow an int, and then capped to what the
  // run's options can hold.
  return static_cast<int>(std::min<long long>(INT_MAX, (plan_->Capacity() + 2LL) * perAttempt));
}

AttemptReport AttemptRunner::Report(engine::Runtime& rt) const {
  AttemptReport r = heading_;
  // A run cut short leaves unused slots at the end, and these must not appear as attempts. A
  // runner with a sink keeps no records, so its list is empty here.
  const size_t n = std::min(records_.size(), static_cast<size_t>(ended_));
  r.attempts.assign(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(n));
  r.causes = causes_;
  r.frames = rt.time().frameCount;
  r.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
  r.peakResidentKb = PeakResidentKb();
  r.warnings = warnings_;
  r.errors = errors_;
  return r;
}

}  // namespace app
