#pragma once
// The spine of one attempt at the stage: start-up, screen fade-in, title, play, boss fight,
// result, and the idle wait on the result screen. One per main scene. It owns the touch input,
// samples it once per frame for everybody (it runs first in the frame), and hands out the scene's
// overlay root, camera, stage and character.
//
// Table-driven: each state has a function that returns the next state, or none to stay. Most
// changes during play come from the components that see the event, through ChangeState.

#include <array>
#include <memory>

#include "engine/engine.h"
#include "game/flow/game_input.h"

namespace game {

class TitleUi;
class ResultUi;
class CameraMain;
class Stage;
class Player;

class GameMain : public engine::Behaviour {
 public:
  enum class GameState : int32_t {
    none = 0,
    Init = 1,
    FadeIn = 2,
    FadeInWait = 3,
    Title = 4,
    Game = 5,
    BossBattle = 6,
    Success = 7,
    Failed = 8,
    Bonus = 9,
    Reset = 10,
    Exit = 11,
    MAX = 12,
  };
  using UPDATE_FUNC = GameState (GameMain::*)();

  static constexpr const char* PLAYER_TAG = "Player";
  static constexpr const char* ENEMY_TAG = "Enemy";
  static constexpr const char* DUMBBELL_TAG = "Dumbbell";
  static constexpr const char* AREA_TAG = "Area";

  static const char* StateName(GameState s);

  // The most recently created GameMain; nullptr once it has been destroyed.
  static GameMain* Instance() { return m_instance.get(); }

  // Design time.
  engine::Ref<engine::Transform> m_gameUi;  // the in-game overlay root (level badges hang here)
  engine::Ref<TitleUi> m_title;
  engine::Ref<ResultUi> m_result;
  engine::Ref<game::CameraMain> m_cameraMain;
  engine::Ref<game::Stage> m_stage;
  engine::Ref<game::Player> m_player;

  engine::Transform* GameUi() const { return m_gameUi.get(); }
  game::CameraMain* CameraMain() const { return m_cameraMain.get(); }
  game::Stage* Stage() const { return m_stage.get(); }
  game::Player* Player() const { return m_player.get(); }
  GameInput& GetGameInput() { return *m_gameInput; }
  GameState CurrentState() const { return m_state; }
  bool IsSuccess() const { return m_isSuccess; }
  // Sets the state at once: no exit or entry action. `none`, `MAX` and values outside the
  // states have no function: they are refused with an error line.
  void ChangeState(GameState state);
  void _Update();

  void Awake() override;
  void Update() override;

 private:
  GameState Init();
  GameState FadeIn();
  GameState FadeInWait();
  GameState Title();
  GameState Game();
  GameState BossBattle();
  GameState Success();
  GameState Failed();
  GameState Bonus();
  GameState Reset();
  GameState Exit();

  void SetState(GameState next);
  void Missing(const char* what, unsigned bit);

  static inline engine::Ref<GameMain> m_instance;

  std::unique_ptr<GameInput> m_gameInput;
  GameState m_state = GameState::Init;
  std::array<UPDATE_FUNC, static_cast<size_t>(GameState::MAX)> m_func{};
  bool m_isSuccess = false;
  unsigned reportedMissing_ = 0;  // each missing reference is logged once
};

// Hangs `t` under the game's overlay root, keeping where it is on screen; false, and `t` left
// where it was, when there is no game flow or it has no overlay root.
bool HangUnderGameUi(engine::Transform& t);

}  // namespace game
