#include "app/autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/flow/game_main.h"
#include "game/opponents/enemy.h"
#include "game/opponents/last_boss.h"
#include "game/player/player.h"
#include "game/screens/result_ui.h"
#include "game/stage/dumbbell.h"
#include "game/stage/stage.h"

namespace app {

using engine::PointerEvent;
using engine::PointerPhase;
using engine::Vector2;
using engine::Vector3;
using State = game::GameMain::GameState;

namespace {

constexpr int kTitleWait = 40;       // frames a person looks at the title before tapping
constexpr int kResultWait = 30;      // and at the result before pressing its button
constexpr float kSlideInches = 0.4;  // how far the finger slides from where it came down
constexpr int kGiveUpFrames = 300;   // a target not reached in 5 s is left alone
constexpr float kSafety = 0.9f;      // room kept between the character and an enemy it can't beat
constexpr float kLookAhead = 3.0f;   // how far ahead an enemy starts to bend the path

Vector3 Flat(Vector3 v) { return {v.x, 0.0f, v.z}; }

// A collider's reach on the ground: half its widest horizontal extent.
float Reach(const engine::Collider* c) {
  if (!c) return 0.5f;
  engine::Bounds b = c->bounds();
  return std::max(b.extents.x, b.extents.z);
}

bool Alive(const engine::GameObject& go) {
  return go.activeInHierarchy() && !go.destroyRequested();
}

// An enemy still standing that the character at `level` would not beat now; a dying one counts
// too (it can still be touched).
bool Threat(const game::Enemy& e, int level) {
  if (!Alive(e.gameObject())) return false;
  return e.CurrentState() != game::Enemy::State::Move || e.GetLevel() >= level;
}

// The screen point of a control, when it is shown and can be pressed.
bool ButtonAt(const engine::GameObject* go, Vector2& at) {
  if (!go || !Alive(*go)) return false;
  auto* sel = go->GetComponent<engine::Selectable>();
  if (sel && !sel->interactable) return false;
  auto* rect = dynamic_cast<engine::RectTransform*>(&go->transform());
  if (!rect) return false;
  engine::Rect r = rect->screenRect();
  if (r.width <= 0 || r.height <= 0) return false;
  at = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  return true;
}

}  // namespace

bool Autoplay::OnNextTitle() const {
  game::GameMain* gm = game::GameMain::Instance();
  return attemptsEnded_ > 0 && attemptsStarted_ > attemptsEnded_ && gm && attempt_.get() == gm &&
         gm->CurrentState() == State::Title;
}

void Autoplay::NewAttempt(game::GameMain* gm, int frame) {
  attempt_ = gm;
  attemptStart_ = frame;
  ++attemptsStarted_;
  titleSeen_ = -1;
  resultSeen_ = -1;
  resultPressed_ = false;
  held_ = false;
  target_ = {};
  givenUp_.clear();
}

void Autoplay::Tap(engine::Runtime& rt, Vector2 at, int frame) {
  rt.input().QueuePointer({PointerPhase::Down, at.x, at.y});
  tapAt_ = at;
  tapUpFrame_ = frame + 1;
}

void Autoplay::Release(engine::Runtime& rt) {
  if (!held_) return;
  Vector2 p = rt.input().pointerPosition();
  rt.input().QueuePointer({PointerPhase::Up, p.x, p.y});
  held_ = false;
}

void Autoplay::Step(engine::Runtime& rt) {
  const int frame = rt.time().frameCount;
  if (tapUpFrame_ >= 0 && frame >= tapUpFrame_) {
    rt.input().QueuePointer({PointerPhase::Up, tapAt_.x, tapAt_.y});
    tapUpFrame_ = -1;
    return;
  }
  if (tapUpFrame_ >= 0) return;

  game::GameMain* gm = game::GameMain::Instance();
  if (!gm) return;
  if (attempt_.get() != gm) {
    // A held finger does not survive a scene load.
    if (held_) Release(rt);
    NewAttempt(gm, frame);
  }
  const engine::Screen& screen = rt.screen();
  const Vector2 middle(screen.width() * 0.5f, screen.height() * 0.5f);

  switch (gm->CurrentState()) {
    case State::Title:
      if (titleSeen_ < 0) titleSeen_ = frame;
      if (frame - titleSeen_ == kTitleWait) Tap(rt, middle, frame);
      return;
    case State::Game:
      Steer(rt, *gm, frame);
      return;
    case State::Bonus: {
      Release(rt);
      if (resultPressed_) return;
      game::ResultUi* result = gm->m_result.get();
      if (!result) return;
      Vector2 at;
      if (!ButtonAt(result->m_nextButton.get(), at) && !ButtonAt(result->m_retryButton.get(), at)) {
        return;
      }
      if (resultSeen_ < 0) resultSeen_ = frame;
      if (frame - resultSeen_ < kResultWait) return;
      Tap(rt, at, frame);
      resultPressed_ = true;
      ++attemptsEnded_;
      return;
    }
    default:
      // The boss fight plays itself; the finger comes off the screen.
      Release(rt);
      return;
  }
}

bool Autoplay::ChooseTarget(game::GameMain& gm, const Vector3& from, int level, Target& out) {
  game::Stage* stage = gm.Stage();
  if (!stage) return false;
  float best = 1e30f;
  auto consider = [&](const void* id, const Vector3& pos, float bonus) {
    if (std::find(givenUp_.begin(), givenUp_.end(), id) != givenUp_.end()) return;
    Vector3 d = Flat(pos - from);
    // Going back down the course costs more than going on.
    float cost = glm::length(d) + std::max(0.0f, -d.z - 1.0f) * 2.0f - bonus;
    if (id == target_.id)
      cost -= 1.5f;  // keep to the target it has, unless another is clearly nearer
    if (cost < best) {
      best = cost;
      out = {id, pos};
    }
  };
  for (const auto& genRef : stage->m_generatorData) {
    game::DumbbellGenerator* gen = genRef.get();
    if (!gen) continue;
    for (const auto& dRef : gen->Dumbbells()) {
      game::Dumbbell* d = dRef.get();
      if (!d || !d->IsActive() || !Alive(d->gameObject())) continue;
      consider(&d->gameObject(), d->transform().position(), 0.0f);
    }
  }
  for (const auto& eRef : stage->m_enemy) {
    game::Enemy* e = eRef.get();
    if (!e || !Alive(e->gameObject()) || Threat(*e, level)) continue;
    consider(&e->gameObject(), e->transform().position(), 1.0f + e->GetAddLevel() * 0.5f);
  }
  return best < 1e29f;
}

Vector3 Autoplay::Avoid(game::GameMain& gm, const Vector3& from, Vector3 dir, int level,
                        float radius) const {
  game::Stage* stage = gm.Stage();
  if (!stage) return dir;
  Vector3 steer = dir;
  for (const auto& eRef : stage->m_enemy) {
    game::Enemy* e = eRef.get();
    if (!e || !Threat(*e, level)) continue;
    Vector3 away = Flat(from - e->transform().position());
    float d = glm::length(away);
    if (d < 1e-4f) continue;
    away /= d;
    float clear = Reach(e->m_collider.get()) + radius + kSafety;
    if (d > clear + kLookAhead) continue;
    float ahead = -glm::dot(away, dir);  // 1: straight ahead
    if (d < clear) {
      steer += away * 3.0f;  // too close: back off first
      continue;
    }
    if (ahead < -0.1f) continue;  // behind: no matter
    float w = (clear + kLookAhead - d) / kLookAhead;
    // Round it on the side the path already leans to.
    Vector3 side(-away.z, 0.0f, away.x);
    if (glm::dot(side, dir) < 0.0f) side = -side;
    steer += side * (2.0f * w) + away * (0.6f * w);
  }
  Vector3 n = engine::math::Normalized(steer);
  return n == Vector3(0.0f) ? dir : n;
}

void Autoplay::Steer(engine::Runtime& rt, game::GameMain& gm, int frame) {
  game::Player* player = gm.Player();
  if (!player || !Alive(player->gameObject())) return Release(rt);
  if (player->CurrentState() != game::Player::State::Move) return;  // fighting: hold still

  const Vector3 from = player->transform().position();
  const int level = player->GetLevel();
  const float radius = Reach(player->m_collider.get());

  Target t;
  Vector3 goal;
  // At the level cap nothing on the course adds anything: straight on to the boss.
  const auto& param = player->PlayerParam();
  const bool capped = param && level >= param->LevelMax();
  if (!capped && ChooseTarget(gm, from, level, t)) {
    if (t.id != target_.id) {
      target_ = t;
      targetSince_ = frame;
    }
    if (frame - targetSince_ > kGiveUpFrames) {
      givenUp_.push_back(target_.id);
      target_ = {};
    }
    goal = t.position;
  } else {
    // Nothing left worth taking: into the boss's zone, straight up the course.
    game::LastBoss* boss = gm.Stage() ? gm.Stage()->m_lastBoss.get() : nullptr;
    if (!boss) return Release(rt);
    goal = boss->MovePos();
    goal.x = from.x * 0.5f;
    target_ = {};
  }

  Vector3 dir = engine::math::Normalized(Flat(goal - from));
  if (dir == Vector3(0.0f)) dir = {0, 0, 1};
  dir = Avoid(gm, from, dir, level, radius);

  const engine::Screen& screen = rt.screen();
  const float slide = kSlideInches * screen.dpi();
  if (!held_) {
    anchor_ = {screen.width() * 0.5f, screen.height() * 0.3f};
    rt.input().QueuePointer({PointerPhase::Down, anchor_.x, anchor_.y});
    held_ = true;
    return;
  }
  Vector2 at = anchor_ + Vector2(dir.x, dir.z) * slide;
  rt.input().QueuePointer({PointerPhase::Move, at.x, at.y});
}

}  // namespace app
