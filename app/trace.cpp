#include "app/trace.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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
  // The most the line can take: a number takes 32 characters at most, the rest as it stands.
  constexpr size_t kNumber = 32;
  size_t most = sizeof "{\"frame\":,\"time\":,\"event\":\"\"}" + 2 * kNumber + event.size();
  for (auto f = fields.begin(); f != fields.end(); ++f) {
    if (!Plain(f->key) || f->key == "frame" || f->key == "time" || f->key == "event") return false;
    for (auto g = fields.begin(); g != f; ++g) {
      if (g->key == f->key) return false;
    }
    const std::string_view* text = std::get_if<std::string_view>(&f->value);
    most += sizeof ",\"\":\"\"" + f->key.size() + (text ? text->size() : kNumber);
  }
  out.resize(most);
  char* at = out.data();
  auto put = [&](std::string_view s) {
    std::memcpy(at, s.data(), s.size());
    at += s.size();
  };
  auto integer = [&](long long v) { at = std::to_chars(at, at + kNumber, v).ptr; };
  auto real = [&](double v) {
    if (std::isfinite(v)) {
      at = WriteReal(at, v);
    } else {
      put("null");
    }
  };
  put("{\"frame\":");
  integer(frame);
  put(",\"time\":");
  real(time);
  put(",\"event\":\"");
  put(event);
  *at++ = '"';
  for (const game::EventField& f : fields) {
    put(",\"");
    put(f.key);
    put("\":");
    if (const int* i = std::get_if<int>(&f.value)) {
      integer(*i);
    } else if (const double* d = std::get_if<double>(&f.value)) {
      real(*d);
    } else if (const bool* b = std::get_if<bool>(&f.value)) {
      put(*b ? "true" : "false");
    } else {
      std::string_view text = std::get<std::string_view>(f.value);
      if (!Plain(text)) return false;
      *at++ = '"';
      put(text);
      *at++ = '"';
    }
  }
  *at++ = '}';
  out.resize(static_cast<size_t>(at - out.data()));
  return true;
}

}  // namespace

char* WriteReal(char* out, double value) {
  // nlohmann writes a double in its shortest form: the fewest decimal digits that read back as
  // the same double, found by Grisu within the double's half gaps to its neighbours (narrowed by
  // a few units of 2^-64). Most of the trace's numbers are game times to the microsecond or
  // whole numbers: between 2^-7 and 2^31 (where the gaps are far narrower than 10^-6) the two
  // numbers of six decimals around the double are held against its half gaps, in whole numbers.
  // Where one lies well inside them (within three quarters of the half gap) and the other well
  // outside (beyond five quarters), that one is the only number of six decimals or fewer that
  // reads back as this double, so Grisu finds it and no other: its digits, laid out by
  // nlohmann's own layout. Any other number (a pointer's widened float, one near an edge, or out
  // of that range) goes to nlohmann. The browser build, which is measured by its size, leaves
  // all of it to nlohmann: the bytes are the same.
#ifndef __EMSCRIPTEN__
  const double a = std::fabs(value);
  if (a >= 0x1p-7 && a < 0x1p31) {
    // a = m * 2^-shift, m of 53 bits; in units of 2^-shift * 10^-6, a is m * 10^6, the numbers of
    // six decimals lie 2^shift apart, at the distances below and above that the low `shift` bits
    // of m * 10^6 give, and the half gaps are 10^6 / 2 (10^6 / 4 below a power of two, where the
    // gap below is half the one above).
    constexpr uint64_t kMillion = 1000000;
    uint64_t bits = 0;
    std::memcpy(&bits, &a, sizeof bits);
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    const int shift = 1075 - static_cast<int>(bits >> 52);  // 22 to 59
    const uint64_t step = uint64_t(1) << shift;
    const uint64_t low = (m * kMillion) & (step - 1);  // m * 10^6 modulo 2^shift (and 2^64)
    // Eight times each distance against the half gap's 8 / 2 * 10^6 (or 8 / 4 * 10^6).
    const uint64_t below = low * (m == (uint64_t(1) << 52) ? 16 : 8);
    const uint64_t above = (step - low) * 8;
    const bool belowIn = below < 3 * kMillion;
    const bool belowOut = below > 5 * kMillion;
    const bool aboveIn = above < 3 * kMillion;
    const bool aboveOut = above > 5 * kMillion;
    if ((belowIn && aboveOut) || (aboveIn && belowOut)) {
      // (m * 10^6) >> shift in 64 bits: m * 10^6 = high * 2^32 + (low 32 bits of the low part).
      const uint64_t lowPart = (m & 0xffffffffu) * kMillion;
      const uint64_t high = (m >> 32) * kMillion + (lowPart >> 32);
      const uint64_t below6 = shift >= 32
                                  ? high >> (shift - 32)
                                  : (high << (32 - shift)) | ((lowPart & 0xffffffffu) >> shift);
      uint64_t digits = below6 + (belowIn ? 0 : 1);
      int exponent = -6;
      while (digits % 10 == 0) {
        digits /= 10;
        ++exponent;
      }
      if (std::signbit(value)) *out++ = '-';
      char* end = std::to_chars(out, out + 24, digits).ptr;
      return nlohmann::detail::dtoa_impl::format_buffer(out, static_cast<int>(end - out), exponent,
                                                        -4, std::numeric_limits<double>::digits10);
    }
  }
#endif
  return nlohmann::detail::to_chars(out, out + 32, value);
}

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
