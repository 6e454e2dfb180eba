#pragma once
// The player's character. One scene object with a rigid body, a trigger collider and this
// component; under it hang the body models (one shown at a time), each with its own animator and
// AnimController. The root never turns or scales: only the shown model faces where the character
// goes and grows with its level.
//
// A state machine of its own (table-driven, as GameMain's): it stands, walks where the finger
// slides, gains levels from dumbbells, fights enemies by level and fights the boss at the end of
// the course. Touching things arrives through the trigger: dumbbells raise the level in every
// state (each once), enemies start a fight while the character walks and the enemy stands
// waiting, the boss's zone starts the boss fight. A slide with no length walks nowhere and keeps
// the facing. Missing design-time pieces are logged once each and what needs them is skipped.

#include <array>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/player/anim_controller.h"
#include "game/player/player_param.h"

namespace game {

class BreakWalls;
class Dumbbell;
class Enemy;
class GameInput;
class GameMain;
class LastBoss;
class LevelUi;

class Player : public engine::Behaviour {
 public:
  enum class State : int32_t {
    none = 0,
    Init = 1,
    Move = 2,
    Battle = 3,
    BattleAttack = 4,
    BattleLose = 5,
    BattleDraw = 6,
    BossBattleMove = 7,
    BossBattleRot = 8,
    BossBattleAttack = 9,
    BossBattleLose = 10,
    BossBattleDraw = 11,
    BossBattleAfter = 12,
    Success = 13,
    Goal = 14,
    MAX = 15,
  };
  // The outcome of the boss fight, fixed when the boss's zone is entered.
  enum class Game : int32_t { win = 0, draw = 1, lose = 2 };
  using UPDATE_FUNC = State (Player::*)();

  // One body model: its object (a child of the character), the point its badge follows, and the
  // controller of its animator.
  struct ChangeModelParam {
    engine::Ref<engine::GameObject> model;
    engine::Ref<engine::Transform> levelUiTarget;
    engine::Ref<AnimController> animController;
  };

  static const char* StateName(State s);

  // Design time. Model 0 is shown and the others hidden when the scene starts; the controller
  // and the model transform are model 0's.
  engine::Ref<AnimController> m_animController;
  engine::Ref<engine::Rigidbody> m_rigidbody;
  engine::Ref<engine::Collider> m_collider;
  engine::Ref<engine::Transform> m_modelTransform;
  std::shared_ptr<game::PlayerParam> m_playerParam;
  engine::Ref<engine::Transform> m_levelTarget;
  engine::Ref<LevelUi> m_levelUi;
  engine::Ref<game::BreakWalls> m_breakWalls;
  std::vector<ChangeModelParam> m_modelParam;  // in order of growth; index = model number
  std::shared_ptr<engine::Material> m_playerMaterial;

  // Back to the start of a run: state Init, level 1 in the first body with level 1's colour (the
  // dumbbells' too, at once), shown with its badge on the reset target, standing idle, a loss's
  // delay back to 0.75 s. The body's size is left as it is. The game flow calls it in its Init
  // state.
  void _Reset();
  // One step of the state machine.
  void _Update();

  int GetLevel() const { return m_level; }
  // Clamps to 1..LevelMax, then the model, the colour, the size, the pickup effect and the badge
  // follow (all of them also when the level did not change).
  void SetLevel(int level);
  void LevelUp(int level) { SetLevel(m_level + level); }
  // The state alone; its entry actions run in its first frame. `none`, `MAX` and values outside
  // the states have no function: they are refused with an error line.
  void ChangeState(State state);
  // The boss's zone was entered: walk to the boss's spot (arriving within 0.5 of it in the ground
  // plane), turn, fight (outcome fixed now). Once the boss fight has begun, or while a lost or
  // drawn fight is ending the run, it changes nothing. Returns whether the fight begins (the
  // zone switches the game and the camera to the fight only then).
  bool TriggerLastBoss(game::LastBoss* boss);

  engine::Transform* ModelTransfrom() const { return m_modelTransform.get(); }
  const std::shared_ptr<game::PlayerParam>& PlayerParam() const { return m_playerParam; }
  engine::Transform* LevelTarget() const { return m_levelTarget.get(); }
  void LastMoveTarget(const engine::Vector3& value) { m_lastMoveTarget = value; }
  game::LastBoss* LastBoss() const { return m_lastBoss.get(); }
  State CurrentState() const { return m_state; }

  // For tools (the autoplay bot reads where the character is heading) and tests.
  const engine::Vector3& MoveVector() const { return m_moveVector; }
  bool IsMove() const { return m_isMove; }
  Game BossGame() const { return m_Game; }
  int CurrentModelType() const { return m_currentModeType; }
  const engine::Color& CurrentColor() const { return m_currentColor; }
  game::Enemy* BattleTarget() const { return m_battleTarget.get(); }

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  // A character taken away during its slow-motion strike gives the game its normal speed back.
  void OnDestroy() override;

 private:
  // State functions.
  State Init();
  State Move();
  State Battle();
  State BattleAttack();
  State BattleLose();
  State BattleDraw();
  State BossBattleMove();
  State BossBattleRot();
  State BossBattleAttack();
  State BossBattleLose();
  State BossBattleDraw();
  State BossBattleAfter();
  State Success();
  State Goal();

  // Completion callbacks of the animation controller.
  void BattleAttackAfter();
  void BattleLoseAfter();

  State Lose(State self, engine::Transform* opponent, float effectScaleX);
  State Draw(State self, engine::Transform* opponent, State lose);

  void TriggerEnemy(game::Enemy* enemy);
  void TriggerDumbbell(game::Dumbbell* dumbbell);
  void ModelChange(int modelType);
  void ChangeColor(bool isAct);

  void SetState(State next);  // every change of m_state goes here (it is reported)
  bool FirstFrame(State s) const { return m_beforeState != s; }
  // m_timeCount grows by the frame's time, then the shown model turns from m_battlestart toward
  // the opponent's root `target` with m_timeCount clamped to [0, 1] (no opponent: no turn).
  void Turn(const engine::Transform* target);
  engine::Transform* EnemyRoot() const;
  engine::Transform* BossRoot() const;
  // The death: the locked Death with BattleLoseAfter and the effect, scaled by `effectScaleX`.
  void StartDeath(float effectScaleX);
  void RequestAnimation(AnimController::AnimState state, bool lock = false, bool force = false,
                        std::function<void()> callback = nullptr);
  // The game's state machine, or nullptr (logged once).
  game::GameMain* Flow();
  void Missing(const char* what, unsigned bit);

  int m_level = 1;
  engine::Vector3 m_moveVector{0.0f};
  engine::Color m_currentColor{0.0f, 0.0f, 0.0f, 0.0f};
  float m_animDelay = 0.75f;
  bool m_isLose = false;
  int m_currentModeType = 0;
  bool m_isMove = false;
  float m_timeCount = 0.0f;
  engine::Ref<game::Enemy> m_battleTarget;
  engine::Quaternion m_battlestart{1.0f, 0.0f, 0.0f, 0.0f};
  GameInput* m_input = nullptr;  // owned by m_inputOwner
  engine::Ref<game::GameMain> m_inputOwner;
  engine::Vector3 m_lastMoveTarget{0.0f};
  engine::Ref<game::LastBoss> m_lastBoss;
  bool m_isDraw = false;
  State m_state = State::Init;
  State m_beforeState = State::none;
  std::array<UPDATE_FUNC, static_cast<size_t>(State::MAX)> m_func{};
  Game m_Game = Game::win;
  unsigned reportedMissing_ = 0;  // each missing reference is logged once
};

}  // namespace game
