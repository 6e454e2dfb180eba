#pragma once
// An enemy standing on the course with a level shown on its badge. The player decides a fight by
// level and sets this enemy's battle state (lose, draw or attack); the enemy then turns to the
// player, plays its attack, cheer or death, and a beaten enemy plays a sound and an effect and
// disappears. The stage resets every enemy with its level whenever it generates the course.

#include <array>
#include <functional>
#include <memory>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "game/flow/game_param.h"
#include "game/player/anim_controller.h"
#include "game/player/player_param.h"

namespace game {

class LevelUi;
class Player;

// An enemy's design values.
struct EnemyParam {
  int level = 1;         // replaced by the stage's value on every reset
  int levelUpCount = 0;  // levels the player gains by beating this enemy
  GameParam::ColorType colorType = GameParam::ColorType::Red;
};

class Enemy : public engine::Behaviour {
 public:
  enum class State : int32_t {
    none = 0,
    Init = 1,
    Move = 2,
    Battle = 3,
    BattleAttack = 4,
    BattleLose = 5,
    BattleDraw = 6,
    Success = 7,
    Goal = 8,
    MAX = 9,
  };
  using UPDATE_FUNC = State (Enemy::*)();

  static const char* StateName(State s);

  // Design time. The enemy's object carries this component and the collider and is tagged
  // "Enemy"; the body's material is this enemy's own (made with its copy).
  std::shared_ptr<game::PlayerParam> m_playerParam;  // for the size-by-level curve
  engine::Ref<engine::MeshRenderer> m_meshRenderer;
  engine::Ref<AnimController> m_animController;
  engine::Ref<engine::Collider> m_collider;
  engine::Ref<LevelUi> m_levelUi;
  engine::Ref<engine::Transform> m_levelUiTarget;
  engine::Ref<engine::Transform> m_modelTransform;
  EnemyParam m_EnemyParam;

  // Back on the course with `level` (a negative level keeps the present one): shown, facing back
  // down the course, idle, sized by level, its badge on the game's overlay showing the level.
  void _Reset(int level);
  int GetLevel() const { return m_EnemyParam.level; }
  int GetAddLevel() const { return m_EnemyParam.levelUpCount; }
  // The palette colour of the enemy's colour type.
  engine::Color GetColor() const;
  // Colours the body (this enemy's own material).
  void SetColor(const engine::Color& color);
  void BattleTarget(game::Player* player);
  State CurrentState() const { return m_state; }
  // The state alone; its entry actions run in its first frame.
  void ChangeState(State state);
  void _Update();

  void Awake() override;
  void Update() override;

 private:
  State Init();
  State Move();
  State Battle();
  State BattleAttack();
  State BattleLose();
  State BattleDraw();
  State Success();
  State Goal();

  void BattleAttackAfter();
  void BattleLoseAfter();

  void SetState(State next);  // every change of m_state goes here (it is reported)
  bool FirstFrame(State s) const { return m_beforeState != s; }
  void TakeBattleStart();
  void Turn();
  void Death();
  void RequestAnimation(AnimController::AnimState state, bool lock, bool force,
                        std::function<void()> callback);
  // The palette's colour of m_EnemyParam.colorType; false (logged) without a palette entry.
  bool PaletteColor(engine::Color& out) const;
  void Missing(const char* what, unsigned bit) const;

  engine::Vector3 m_moveVector{0.0f};
  bool m_isMove = false;
  float m_count = 0.0f;
  engine::Ref<game::Player> m_battleTarget;
  engine::Quaternion m_battlestart{1.0f, 0.0f, 0.0f, 0.0f};
  State m_state = State::none;
  State m_beforeState = State::none;
  std::array<UPDATE_FUNC, static_cast<size_t>(State::MAX)> m_func{};
  float m_animDelay = 1.2f;
  bool m_isLose = false;
  mutable unsigned reportedMissing_ = 0;  // each missing reference is logged once
};

}  // namespace game
