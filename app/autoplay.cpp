#include "app/autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "game/flow/game_main.h"
#include "game/opponents/enemy.h"
#include "game/opponents/last_boss.h"
#include "game/player/player.h"
#include "game/stage/dumbbell.h"
#include "game/stage/stage.h"

namespace app {

using engine::Vector2;
using engine::Vector3;

namespace {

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

// An enemy still standing that the character at `level` would not beat now; a dying one counts
// too (it can still be touched).
bool Threat(const game::Enemy& e, int level) {
  if (!Alive(e.gameObject())) return false;
  return e.CurrentState() != game::Enemy::State::Move || e.GetLevel() >= level;
}

}  // namespace

void Autoplay::NewAttempt(int) {
  target_ = {};
  givenUp_.clear();
}

bool Autoplay::ChooseTarget(game::GameMain& gm, const Vector3& from, int level, Target& out) {
  game::Stage* stage = gm.Stage();
  if (!stage) return false;
  float best = 1e30f;
  auto consider = [&](engine::GameObject& go, const Vector3& pos, float bonus) {
    const bool givenUp =
        std::any_of(givenUp_.begin(), givenUp_.end(),
                    [&](const engine::Ref<engine::GameObject>& r) { return r.get() == &go; });
    if (givenUp) return;
    Vector3 d = Flat(pos - from);
    // Going back down the course costs more than going on.
    float cost = glm::length(d) + std::max(0.0f, -d.z - 1.0f) * 2.0f - bonus;
    if (target_.object.get() == &go)
      cost -= 1.5f;  // keep to the target it has, unless another is clearly nearer
    if (cost < best) {
      best = cost;
      out = {&go, pos};
    }
  };
  for (const auto& genRef : stage->m_generatorData) {
    game::DumbbellGenerator* gen = genRef.get();
    if (!gen) continue;
    for (const auto& dRef : gen->Dumbbells()) {
      game::Dumbbell* d = dRef.get();
      if (!d || !d->IsActive() || !Alive(d->gameObject())) continue;
      consider(d->gameObject(), d->transform().position(), 0.0f);
    }
  }
  for (const auto& eRef : stage->m_enemy) {
    game::Enemy* e = eRef.get();
    if (!e || !Alive(e->gameObject()) || Threat(*e, level)) continue;
    consider(e->gameObject(), e->transform().position(), 1.0f + e->GetAddLevel() * 0.5f);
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

void Autoplay::Play(engine::Runtime& rt, game::GameMain& gm, int frame) {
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
    if (t.object != target_.object) {
      target_ = t;
      targetSince_ = frame;
    }
    if (frame - targetSince_ > kGiveUpFrames) {
      givenUp_.push_back(target_.object);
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
  if (!held()) {
    anchor_ = {screen.width() * 0.5f, screen.height() * 0.3f};
    Press(rt, anchor_);
    return;
  }
  MoveTo(rt, anchor_ + Vector2(dir.x, dir.z) * slide);
}

}  // namespace app
