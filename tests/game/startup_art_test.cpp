// The game's pictures, sounds and characters' meshes are made when they are first drawn or
// played on a device: a headless game, however much of it plays, paints no picture, synthesises
// no sound and builds no character's triangles.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/debug/debug_panel.h"
#include "content/effects/effects.h"
#include "content/models/digit_sprites.h"
#include "content/scenes.h"
#include "engine/engine.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_textures.h"
#include "engine/platform/headless/headless.h"
#include "game/debug/debug_param.h"
#include "game/effects/particle_main.h"
#include "game/effects/sound_player.h"
#include "game/player/anim_controller.h"
#include "game/screens/result_ui.h"

using namespace engine;

namespace {

// Builds "MainScene" headless, plays every sound and every effect and reloads the scene, then
// ends the process with status 0 when nothing was painted or synthesised, else 1 with what was
// made on stderr.
[[noreturn]] void PlayHeadlessAndExit() {
  Runtime rt;
  HeadlessPlatform::SetUpScreen(rt);
  content::RegisterScenes(rt);
  rt.LoadSceneNow(content::kMainScene);
  auto frames = [&rt](int n) {
    for (int i = 0; i < n; ++i) rt.Frame(HeadlessPlatform::kFrameTime);
  };
  frames(60);
  using Sound = game::SoundPlayer::SoundType;
  for (Sound s : {Sound::PlayerAttack1, Sound::PlayerAttack2, Sound::GetDambbell, Sound::WallBreak})
    game::SoundPlayer::Instance()->Play(s);
  using Fx = game::ParticleMain::ParticleType;
  for (int t = 0; t < game::ParticleMain::TYPE_COUNT; ++t)
    game::ParticleMain::Instance()->StartParticle(Fx(t), {0, 1, 0}, Vector3(1.0f));
  frames(60);
  rt.LoadScene(content::kMainScene);
  frames(60);

  std::vector<std::string> made;
  auto check = [&made](const std::string& what, const std::shared_ptr<Texture2D>& t) {
    if (t && t->pixelsMade()) made.push_back(what);
  };
  auto checkSprite = [&check](const std::string& what, const std::shared_ptr<Sprite>& s) {
    if (s) check(what, s->texture);
  };
  std::vector<Image*> images;
  rt.FindObjectsOfType(images);
  for (Image* i : images) checkSprite("image " + i->gameObject().name(), i->sprite);
  std::vector<SpriteRenderer*> sprites;
  rt.FindObjectsOfType(sprites);
  for (SpriteRenderer* r : sprites) checkSprite("sprite " + r->gameObject().name(), r->sprite);
  std::vector<Renderer*> renderers;
  rt.FindObjectsOfType(renderers);
  for (Renderer* r : renderers) {
    if (const Material* m = r->activeMaterial()) check("material " + m->name, m->mainTexture);
  }
  std::vector<ParticleSystem*> effects;
  rt.FindObjectsOfType(effects);
  for (ParticleSystem* p : effects) {
    if (const Material* m = p->quadMaterial()) check("effect " + m->name, m->mainTexture);
  }
  // The debug panel's widgets, built as the panel builds them: the panel stays closed in a
  // headless game, and what it would show is painted only when it opens.
  for (const auto& ui : content::DebugParamAsset()->UIDatas()) {
    GameObject* widget = rt.Instantiate(ui.Template());
    if (!widget) continue;
    std::vector<Image*> parts;
    widget->GetComponentsInChildren(parts, true);
    for (Image* i : parts)
      checkSprite("debug " + widget->name() + " " + i->gameObject().name(), i->sprite);
  }
  if (auto* result = rt.FindObjectOfType<game::ResultUi>()) {
    if (Image* i = result->m_clearImage.get()) checkSprite("clear banner", i->sprite);
    if (Image* i = result->m_loseImage.get()) checkSprite("failed banner", i->sprite);
  }
  for (const auto& s : content::DigitSpriteList()->m_Sprites) checkSprite("digit " + s->name, s);
  check("soft dot", ParticleTextures::SoftDot());
  check("spark", ParticleTextures::Spark());
  check("square", ParticleTextures::Square());
  check("ring", ParticleTextures::Ring());
  for (const auto& c : content::SoundClips()) {
    if (c->samplesMade()) made.push_back("sound " + c->name());
  }
  // The characters' meshes are built when first drawn: their triangles are not there headless.
  std::vector<game::AnimController*> characters;
  rt.FindObjectsOfType(characters);
  int characterMeshes = 0;
  for (game::AnimController* a : characters) {
    std::vector<MeshRenderer*> parts;
    a->gameObject().GetComponentsInChildren(parts, true);
    for (MeshRenderer* r : parts) {
      ++characterMeshes;
      if (r->mesh && !r->mesh->vertices.empty()) made.push_back("mesh " + r->mesh->name);
    }
  }
  if (images.empty() || sprites.empty() || effects.empty() || characterMeshes == 0) {
    made.push_back("(the scene is empty)");
  }
  for (const std::string& m : made) std::fprintf(stderr, "made: %s\n", m.c_str());
  std::exit(made.empty() ? 0 : 1);
}

TEST(StartupArt, AHeadlessGameMakesNoneOfItsPicturesSoundsOrCharacterMeshes) {
  // In a process of its own: the pictures and sounds are the whole process's, and other tests
  // draw some of them.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(PlayHeadlessAndExit(), testing::ExitedWithCode(0), "");
}

}  // namespace
