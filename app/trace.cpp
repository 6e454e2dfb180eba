#include "app/trace.h"

#include <charconv>
#include <cmath>
#include <variant>

#include "content/scenes.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/services/services.h"
#include "game/flow/game_events.h"

namespace app {

namespace {

// Reports the primary pointer as the frame sees it: presses, releases, and moves while held.
class PointerTrace : public engine::Subsystem {
 public:
  Trace* trace = nullptr;
  void OnInputPhase() override {
    if (!trace) return;
    const engine::Input& in = engine::Input::Current();
    engine::Vector2 p = in.pointerPosition();
    auto emit = [&](const char* phase) {
      trace->Emit("pointer", {{"phase", phase}, {"x", double(p.x)}, {"y", double(p.y)}});
    };
    // A quick tap can go down and up within one frame: both show.
    if (in.pointerDown()) emit("down");
    if (in.pointerUp()) emit("up");
    if (!in.pointerDown() && !in.pointerUp() && in.pointerHeld() && p != last_) emit("move");
    last_ = p;
  }

 private:
  engine::Vector2 last_{0.0f};
};

// Reports the global time scale whenever a frame ends with another one than the last frame.
class TimeScaleTrace : public engine::Subsystem {
 public:
  Trace* trace = nullptr;
  void OnEndOfFrame() override {
    if (!trace) return;
    float scale = engine::Time::timeScale();
    if (scale != last_) {
      last_ = scale;
      trace->Emit("time_scale", {{"value", double(scale)}});
    }
    trace->EndOfFrame();
  }

 private:
  float last_ = 1.0f;
};

// Text that nlohmann's dump() writes as it is: printable ASCII without quotes or backslashes.
bool Plain(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  }
  return true;
}

// Writes `{"frame":F,"time":T,"event":"E",...}` into `out` exactly as nlohmann's dump() writes
// the same members in the same order (numbers by its own shortest form), so that a line costs
// some hundred nanoseconds and allocates nothing. False, with `out` to be thrown away, where it
// could not be sure to: a text that would need escaping, or a member that comes twice (nlohmann
// keeps the first place and the last value).
bool WriteLine(std::string& out, int frame, double time, std::string_view event,
               std::initializer_list<game::EventField> fields) {
  if (!Plain(event)) return false;
  for (auto f = fields.begin(); f != fields.end(); ++f) {
    if (!Plain(f->key) || f->key == "frame" || f->key == "time" || f->key == "event") return false;
    for (auto g = fields.begin(); g != f; ++g) {
      if (g->key == f->key) return false;
    }
  }
  char number[64];
  auto integer = [&](long long v) {
    out.append(number, std::to_chars(number, number + sizeof number, v).ptr);
  };
  auto real = [&](double v) {
    if (!std::isfinite(v)) {
      out += "null";
      return;
    }
    out.append(number, nlohmann::detail::to_chars(number, number + sizeof number, v));
  };
  out.assign("{\"frame\":");
  integer(frame);
  out += ",\"time\":";
  real(time);
  out += ",\"event\":\"";
  out += event;
  out += '"';
  for (const game::EventField& f : fields) {
    out += ",\"";
    out += f.key;
    out += "\":";
    if (const int* i = std::get_if<int>(&f.value)) {
      integer(*i);
    } else if (const double* d = std::get_if<double>(&f.value)) {
      real(*d);
    } else if (const bool* b = std::get_if<bool>(&f.value)) {
      out += *b ? "true" : "false";
    } else {
      std::string_view text = std::get<std::string_view>(f.value);
      if (!Plain(text)) return false;
      out += '"';
      out += text;
      out += '"';
    }
  }
  out += '}';
  return true;
}

}  // namespace

Trace::~Trace() { Detach(); }

void Trace::Write(const std::string& line) {
  if (lineSink_) lineSink_(line);
  file_.WriteLine(line);
}

void Trace::Emit(nlohmann::ordered_json fields) {
  if (!active()) return;
  nlohmann::ordered_json j;
  j["frame"] = rt_ ? rt_->time().frameCount : 0;
  // Game time to the microsecond: enough to read, free of float noise.
  j["time"] = rt_ ? std::round(rt_->time().time * 1e6) / 1e6 : 0.0;
  for (auto it = fields.begin(); it != fields.end(); ++it) j[it.key()] = it.value();
  Write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Trace::Emit(std::string_view event, std::initializer_list<game::EventField> fields) {
  if (!active()) return;
  const int frame = rt_ ? rt_->time().frameCount : 0;
  const double time = rt_ ? std::round(rt_->time().time * 1e6) / 1e6 : 0.0;
  if (WriteLine(line_, frame, time, event, fields)) {
    Write(line_);
    return;
  }
  nlohmann::ordered_json j{{"event", event}};
  for (const game::EventField& f : fields) {
    std::visit([&](const auto& v) { j[std::string(f.key)] = v; }, f.value);
  }
  Emit(std::move(j));
}

void Trace::Attach(engine::Runtime& rt) {
  rt_ = &rt;
  sceneListener_ = rt.AddSceneLoadedListener([this](const std::string& name) {
    Emit("scene", {{"name", std::string_view(name)}});
  });
  logSink_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
    if (inLog_) return;  // a line about writing the trace must not write the trace
    inLog_ = true;
    Emit("log", {{"level", engine::LogLevelName(level)}, {"text", text}});
    inLog_ = false;
  });
  eventSink_ = game::AddEventSink([this](const game::GameEvent& e) { Emit(e.name, e.fields); });
  rt.System<PointerTrace>().trace = this;
  rt.System<TimeScaleTrace>().trace = this;
  engine::Services::Current().journal().onCall = [this](const engine::ServiceCall& c) {
    nlohmann::ordered_json j{{"event", "analytics"}, {"service", c.service}, {"call", c.call}};
    for (const auto& [k, v] : c.fields) j[k] = v;
    if (!c.params.empty()) {
      nlohmann::ordered_json p = nlohmann::ordered_json::object();
      for (const auto& [k, v] : c.params) p[k] = v;
      j["params"] = p;
    }
    Emit(std::move(j));
  };
}

void Trace::Detach() {
  if (!rt_) return;
  rt_->RemoveSceneLoadedListener(sceneListener_);
  engine::Log::RemoveSink(logSink_);
  game::RemoveEventSink(eventSink_);
  if (auto* p = rt_->FindSystem<PointerTrace>()) p->trace = nullptr;
  if (auto* t = rt_->FindSystem<TimeScaleTrace>()) t->trace = nullptr;
  if (engine::Runtime::HasCurrent()) engine::Services::Current().journal().onCall = nullptr;
  rt_ = nullptr;
}

void Summary::Attach(engine::Runtime& rt) {
  rt.AddSceneLoadedListener([this](const std::string& name) {
    scenes_.push_back(name);
    if (name == content::kMainScene) attempts_.emplace_back();
  });
  game::AddEventSink([this](const game::GameEvent& e) {
    if (attempts_.empty()) return;
    Attempt& a = attempts_.back();
    if (e.name == "state" && e.Str("machine") == "GameMain") {
      const std::string_view to = e.Str("to");
      a.began = a.began || to == "Game" || to == "BossBattle" || to == "Success" || to == "Failed";
    } else if (e.name == "level") {
      a.level = e.Int("to", a.level);
    } else if (e.name == "fight") {
      a.fights.push_back(engine::Format("{0} {1} ({2} vs {3})", std::string(e.Str("enemy")),
                                        std::string(e.Str("outcome")), e.Int("player_level"),
                                        e.Int("enemy_level")));
    } else if (e.name == "boss") {
      a.boss = engine::Format("{0} ({1} vs {2})", std::string(e.Str("outcome")),
                              e.Int("player_level"), e.Int("boss_level"));
    } else if (e.name == "wall_break") {
      ++a.wallsBroken;
    } else if (e.name == "result") {
      a.began = true;
      a.outcome = std::string(e.Str("sequence"));
    }
  });
  engine::Log::AddSink([this](engine::LogLevel level, std::string_view) {
    warnings_ += level == engine::LogLevel::Warning;
    errors_ += level == engine::LogLevel::Error;
  });
}

void Summary::Print(engine::Runtime& rt, std::FILE* out) const {
  std::fprintf(out, "Ran %d frames (%.2f s of game time).\n", rt.time().frameCount, rt.time().time);
  std::string scenes;
  for (const auto& s : scenes_) scenes += (scenes.empty() ? "" : ", ") + s;
  std::fprintf(out, "Scenes loaded: %s; the scene now is %s.\n", scenes.c_str(),
               rt.activeSceneName().c_str());
  const auto& calls = engine::Services::Current().journal().calls();
  std::string services;
  for (const auto& c : calls) services += (services.empty() ? "" : ", ") + c.service + " " + c.call;
  std::fprintf(out, "Outside services: %s.\n", services.empty() ? "no calls" : services.c_str());
  bool any = false;
  for (size_t i = 0; i < attempts_.size(); ++i) {
    const Attempt& a = attempts_[i];
    if (!a.began) continue;
    any = true;
    std::string fights;
    for (const auto& f : a.fights) fights += (fights.empty() ? "" : ", ") + f;
    std::fprintf(out, "Attempt %zu: %s at level %d; fights: %s; boss: %s; walls broken: %d.\n",
                 i + 1, a.outcome.c_str(), a.level, fights.empty() ? "none" : fights.c_str(),
                 a.boss.empty() ? "not reached" : a.boss.c_str(), a.wallsBroken);
  }
  if (!attempts_.empty() && !any) std::fprintf(out, "No attempt began.\n");
  std::fprintf(out, "Log: %d warnings, %d errors.\n", warnings_, errors_);
}

}  // namespace app
