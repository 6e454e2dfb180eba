// Level badges and sprite numbers: the digit layout and its alignment and mark, the pop timeline,
// when a level change pops, following a point on screen, sprite lists and displays, and the
// digit sprites drawn from the font.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/models/digit_sprites.h"
#include "content/models/level_badge.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "game/screens/level_ui.h"
#include "game/screens/number_ui.h"
#include "game/screens/sprite_list.h"
#include "game/screens/sprite_list_display.h"
#include "support/fixture.h"

using namespace engine;
using game::LevelUi;
using game::NumberUi;
using game::SpriteList;
using game::SpriteListDisplay;
using testsupport::RuntimeTest;

namespace {

// Eleven distinguishable sprites: "0".."9" and "blank".
std::shared_ptr<SpriteList> NamedList(int count = 11) {
  auto list = std::make_shared<SpriteList>();
  auto tex = std::make_shared<Texture2D>(1, 1);
  for (int i = 0; i < count; ++i) {
    auto s = Sprite::FromTexture(tex);
    s->name = i == 10 ? "blank" : std::to_string(i);
    list->m_Sprites.push_back(s);
  }
  return list;
}

class NumberTest : public RuntimeTest {
 protected:
  // A number of `places` digit displays, `width` apart, with a mark of x scale `markScale` when
  // that is above 0.
  void Make(int places, NumberUi::Alignment align, float markScale = 0.0f) {
    auto list = NamedList();
    Build([&] {
      GameObject& go = GameObject::Create("Number");
      GameObject& row = GameObject::Create("Row", &go.transform());
      number = &go.AddComponent<NumberUi>();
      number->m_align = align;
      number->m_width = 1.0f;
      number->m_Transform = &row.transform();
      images.clear();
      for (int i = 0; i < places; ++i) {
        GameObject& place = GameObject::Create("Place" + std::to_string(i), &row.transform());
        auto& img = place.AddComponent<Image>();
        auto& d = place.AddComponent<SpriteListDisplay>();
        d.m_image = &img;
        d.m_spriteList = list;
        number->m_spd.emplace_back(&d);
        images.push_back(&img);
      }
      if (markScale > 0.0f) {
        GameObject& mark = GameObject::Create("Mark", &go.transform());
        mark.transform().SetLocalPosition({9, 3, 4});
        mark.transform().SetLocalScale({markScale, 1, 1});
        auto& d = mark.AddComponent<SpriteListDisplay>();
        d.m_spriteList = list;
        number->m_markUi = &mark.transform();
        number->m_mark = &d;
        markTransform = &mark.transform();
      }
    });
  }
  // What each place shows, highest place first.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (Image* img : images) out.push_back(img->sprite ? img->sprite->name : "none");
    return out;
  }
  float RowX() const { return number->m_Transform->localPosition().x; }

  NumberUi* number = nullptr;
  std::vector<Image*> images;
  Transform* markTransform = nullptr;
};

TEST_F(NumberTest, DigitsFillFromTheOnesPlaceWithBlankLeadingPlacesAndAClampedValue) {
  struct Case {
    int places;
    int value;
    int stored;
    std::vector<std::string> shown;
    int digits;
    float rowX;  // centred, no mark: 0.5 x (digits - 1)
  } cases[] = {
      {2, 7, 7, {"blank", "7"}, 1, 0.0f},          {2, 42, 42, {"4", "2"}, 2, 0.5f},
      {2, 150, 99, {"9", "9"}, 2, 0.5f},           {2, -3, 0, {"blank", "0"}, 1, 0.0f},
      {3, 0, 0, {"blank", "blank", "0"}, 1, 0.0f}, {3, 105, 105, {"1", "0", "5"}, 3, 1.0f},
      {3, 1000, 999, {"9", "9", "9"}, 3, 1.0f},
  };
  for (const Case& c : cases) {
    Make(c.places, NumberUi::Alignment::Center);
    number->SetNum(c.value);
    EXPECT_EQ(number->m_num, c.stored) << c.value;
    EXPECT_EQ(Shown(), c.shown) << c.value;
    EXPECT_EQ(number->Digit(), c.digits) << c.value;
    EXPECT_FLOAT_EQ(RowX(), c.rowX) << c.value;
    // The ones place at the row's origin, higher places one width further left each.
    for (int i = 0; i < c.places; ++i) {
      EXPECT_FLOAT_EQ(images[size_t(i)]->transform().localPosition().x, -(c.places - 1 - i) * 1.0f);
    }
  }
}

TEST_F(NumberTest, AlignmentShiftsTheRowByItsShareOfTheDigits) {
  struct Case {
    NumberUi::Alignment align;
    int value;
    float rowX;
  } cases[] = {
      {NumberUi::Alignment::Left, 42, 0.0f},
      {NumberUi::Alignment::Right, 42, 1.0f},
      {NumberUi::Alignment::Right, 7, 0.0f},
      {NumberUi::Alignment::Center, 42, 0.5f},
  };
  for (const Case& c : cases) {
    Make(2, c.align);
    number->SetNum(c.value);
    EXPECT_FLOAT_EQ(RowX(), c.rowX);
  }
  Make(2, NumberUi::Alignment::Center);
  number->m_AlignmentNum = {0.0f, 0.25f, 1.0f};  // design time may override the shares
  number->SetNum(42);
  EXPECT_FLOAT_EQ(RowX(), 0.25f);
}

TEST_F(NumberTest, TheMarkSitsLeftOfTheDigitsByTheFirstBlankPlace) {
  // Three places, width 1, mark scale 2, centred: row x = 0.5 x digits; the mark at
  // row x - 0.5 x 2 - 0.5 x (2 - first blank place), or - 0.5 x 3 when no place is blank.
  struct Case {
    int value;
    float rowX;
    float markX;
  } cases[] = {{5, 0.5f, 0.5f - 1.0f - 0.5f},
               {42, 1.0f, 1.0f - 1.0f - 0.0f},
               {123, 1.5f, 1.5f - 1.0f - 1.5f}};
  for (const Case& c : cases) {
    Make(3, NumberUi::Alignment::Center, 2.0f);
    number->SetNum(c.value);
    EXPECT_FLOAT_EQ(RowX(), c.rowX) << c.value;
    Vector3 mark = markTransform->localPosition();
    EXPECT_FLOAT_EQ(mark.x, c.markX) << c.value;
    EXPECT_FLOAT_EQ(mark.y, 3.0f);
    EXPECT_FLOAT_EQ(mark.z, 4.0f);
  }
  number->SetMark(3);
  EXPECT_EQ(number->m_mark->Index(), 3);
}

TEST_F(NumberTest, ANumberDrawsItsDesignValueAtCreation) {
  auto list = NamedList();
  Image* ones = nullptr;
  Build([&] {
    GameObject& go = GameObject::Create("Number");
    auto& n = go.AddComponent<NumberUi>();
    n.m_num = 3;
    GameObject& place = GameObject::Create("Ones", &go.transform());
    ones = &place.AddComponent<Image>();
    auto& d = place.AddComponent<SpriteListDisplay>();
    d.m_image = ones;
    d.m_spriteList = list;
    n.m_spd.emplace_back(&d);
  });
  ASSERT_NE(ones->sprite, nullptr);
  EXPECT_EQ(ones->sprite->name, "3");
}

TEST_F(NumberTest, DisplaysShowNoPictureForAnIndexWithoutASprite) {
  auto list = NamedList(10);  // no blank entry
  SpriteRenderer* renderer = nullptr;
  Image* image = nullptr;
  SpriteListDisplay *both = nullptr, *imageOnly = nullptr, *neither = nullptr;
  Build([&] {
    GameObject& a = GameObject::Create("Both");
    renderer = &a.AddComponent<SpriteRenderer>();
    GameObject& b = GameObject::Create("ImageOnly");
    image = &b.AddComponent<Image>();
    both = &a.AddComponent<SpriteListDisplay>();
    both->m_spriteRenderer = renderer;
    both->m_image = image;  // the renderer takes precedence
    imageOnly = &b.AddComponent<SpriteListDisplay>();
    imageOnly->m_image = image;
    neither = &GameObject::Create("Neither").AddComponent<SpriteListDisplay>();
    for (auto* d : {both, imageOnly, neither}) d->m_spriteList = list;
  });
  both->Index(4);
  EXPECT_EQ(renderer->sprite->name, "4");
  EXPECT_EQ(both->Index(), 4);

  struct Case {
    int index;
    const char* shown;
  } cases[] = {{9, "9"}, {10, "none"}, {-1, "none"}, {0, "0"}, {99, "none"}};
  for (const Case& c : cases) {
    imageOnly->Index(c.index);
    EXPECT_EQ(imageOnly->Index(), c.index);
    EXPECT_EQ(image->sprite ? image->sprite->name : "none", c.shown) << c.index;
    EXPECT_EQ(image->enabled(), image->sprite != nullptr) << "an image without a sprite hides";
  }
  neither->Index(2);
  EXPECT_EQ(neither->Index(), 2);

  EXPECT_EQ(list->GetSprite(10), nullptr);
  EXPECT_EQ(SpriteList().GetSprite(0), nullptr);
}

class BadgeTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    rt->screen().SetResolution(1080, 1920);
    Build([&] {
      GameObject& cam = GameObject::Create("Main Camera");
      cam.SetTag("MainCamera");
      cam.transform().SetPosition({0, 8, -10});
      cam.transform().LookAt(Vector3(0, 0, 2));
      camera = &cam.AddComponent<Camera>();
      GameObject& canvas = CreateCanvas("GameUi");
      badge = &content::BuildLevelBadge(&canvas.transform());
      GameObject& who = GameObject::Create("Character");
      target = &GameObject::Create("Target", &who.transform()).transform();
      target->SetLocalPosition({0, 2.2f, 0});
      character = &who.transform();
    });
  }
  Vector3 Projected() const { return camera->WorldToScreenPoint(target->position()); }

  Camera* camera = nullptr;
  LevelUi* badge = nullptr;
  Transform* target = nullptr;
  Transform* character = nullptr;
};

TEST_F(BadgeTest, ThePopRunsItsCurveThenRestsAtItsEnd) {
  badge->m_scaleAnimDuration = 0.25f;
  badge->m_scaleAnimCurve = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 2.0f);
  badge->Init(target, 1);
  badge->ChangeLevel(2);
  for (int frame = 1; frame <= 15; ++frame) {
    Frames(1, 0.02);
    float expected = frame <= 12 ? 0.08f * frame : (frame == 13 ? 1.04f : 1.0f);
    EXPECT_NEAR(badge->scaleAnimCount(), expected, 1e-4f) << "frame " << frame;
    EXPECT_EQ(badge->isScaleAnim(), frame <= 13) << "frame " << frame;
    float scale = 1.0f + std::min(expected, 1.0f);
    EXPECT_NEAR(badge->transform().localScale().x, scale, 1e-4f) << "frame " << frame;
  }
}

TEST_F(BadgeTest, OnlyADifferentLevelPops) {
  badge->Init(target, 5);
  EXPECT_EQ(badge->level(), 1) << "Init leaves the level at 1";
  EXPECT_EQ(badge->m_number->m_num, 5);
  EXPECT_FALSE(badge->isScaleAnim());
  badge->ChangeLevel(5);
  EXPECT_TRUE(badge->isScaleAnim()) << "5 differs from the 1 Init left";
  Frames(40);
  EXPECT_FALSE(badge->isScaleAnim());
  badge->ChangeLevel(5);
  EXPECT_FALSE(badge->isScaleAnim());
  badge->ChangeLevel(6);
  EXPECT_TRUE(badge->isScaleAnim());
  EXPECT_EQ(badge->m_number->m_num, 6);
  Frames(3);
  badge->Init(target, 9);
  EXPECT_TRUE(badge->isScaleAnim()) << "Init does not stop a running pop";
  EXPECT_FLOAT_EQ(badge->transform().localScale().x, 1.0f);
}

TEST_F(BadgeTest, TheBadgeFollowsItsTargetOnScreenUnlessFixed) {
  badge->Init(target, 3);
  Vector3 p = badge->transform().position();
  EXPECT_NEAR(p.x, Projected().x, 0.01f);
  EXPECT_NEAR(p.y, Projected().y, 0.01f);

  character->SetPosition({2.5f, 0, 6});
  Frames(1);
  p = badge->transform().position();
  EXPECT_NEAR(p.x, Projected().x, 0.01f);
  EXPECT_NEAR(p.y, Projected().y, 0.01f);
  EXPECT_GT(p.x, 540.0f) << "to the right of the middle of the screen";

  Transform* other = &GameObject::Create("Other").transform();
  other->SetPosition({-3, 1, 0});
  badge->SetTarget(other);
  Frames(1);
  EXPECT_NEAR(badge->transform().position().x, camera->WorldToScreenPoint(other->position()).x,
              0.01f);

  badge->m_fixedPos = true;
  Vector3 before = badge->transform().position();
  other->SetPosition({3, 1, 8});
  Frames(3);
  EXPECT_EQ(badge->transform().position(), before);
}

// A badge whose point lies far off the screen is left where it was last placed off the screen:
// nothing of it shows either way. As soon as its point comes near enough for any of it to show
// (the character walking back into view, or the camera turning to it), it stands exactly where
// its point projects, as a badge placed every frame does.
TEST_F(BadgeTest, AFarOffBadgeIsLeftOffTheScreenAndPlacedExactlyWhenItComesNear) {
  badge->Init(target, 3);
  // How far the badge's pictures reach from its place.
  float reach = 0.0f;
  const Vector3 at = badge->transform().position();
  std::vector<Transform*> open{&badge->transform()};
  while (!open.empty()) {
    Transform* t = open.back();
    open.pop_back();
    const Rect r = static_cast<RectTransform*>(t)->screenRect();
    reach = std::max({reach, std::fabs(r.xMin() - at.x), std::fabs(r.xMax() - at.x),
                      std::fabs(r.yMin() - at.y), std::fabs(r.yMax() - at.y)});
    for (Transform* c : t->children()) open.push_back(c);
  }
  ASSERT_GT(reach, 10.0f);
  auto offBy = [](const Vector3& p) {
    return std::max({-p.x, p.x - 1080.0f, -p.y, p.y - 1920.0f});
  };
  int left = 0, placed = 0;
  auto check = [&](const std::string& when) {
    const Vector3 p = badge->transform().position(), q = Projected();
    if (glm::length(Vector2(p) - Vector2(q)) < 0.01f) {
      ++placed;
      return;
    }
    ++left;
    EXPECT_GT(offBy(p), reach) << when << ": left where nothing of it shows";
    EXPECT_GT(offBy(q), reach) << when << ": while nothing of it would show where it belongs";
  };
  // Walking out to the side of the screen and back, then the camera turning away and back.
  for (int f = 0; f < 200; ++f) {
    const float x = f < 100 ? 0.6f * float(f) : 0.6f * float(200 - f);
    character->SetPosition({x, 0, 4});
    Frames(1);
    check("frame " + std::to_string(f));
  }
  EXPECT_GT(left, 10) << "far off, it was left where it was";
  EXPECT_GT(placed, 10);
  const Quaternion facing = camera->transform().rotation();
  for (int f = 0; f < 60; ++f) {
    const float yaw = f < 30 ? 3.0f * float(f) : 3.0f * float(60 - f);
    camera->transform().SetRotation(math::Euler(0, yaw, 0) * facing);
    Frames(1);
    check("turn " + std::to_string(f));
  }
  EXPECT_LT(glm::length(Vector2(badge->transform().position()) - Vector2(Projected())), 0.01f)
      << "back in view";
}

// A far badge does not work out its point while its target stands still; a target moved by
// itself, or put under another parent, is seen at once.
TEST_F(BadgeTest, AFarBadgeSeesItsTargetMovedDirectlyOrGivenAnotherParent) {
  badge->Init(target, 3);
  character->SetPosition({60, 0, 4});  // far off to the side: placed there once,
  Frames(2);
  character->SetPosition({70, 0, 4});  // and left there when it goes further
  Frames(5);
  const Vector3 left = badge->transform().position();
  EXPECT_GT(glm::length(Vector2(left) - Vector2(Projected())), 1.0f) << "left far off";
  target->SetLocalPosition({-70, 2.2f, 0});  // straight back in front of the camera
  Frames(1);
  EXPECT_LT(glm::length(Vector2(badge->transform().position()) - Vector2(Projected())), 0.01f);

  character->SetPosition({0, 0, 4});
  target->SetLocalPosition({60, 2.2f, 0});
  Frames(2);
  target->SetLocalPosition({70, 2.2f, 0});
  Frames(5);
  EXPECT_GT(glm::length(Vector2(badge->transform().position()) - Vector2(Projected())), 1.0f);
  Transform* stand = &GameObject::Create("Stand").transform();
  stand->SetPosition({-70, 0, 4});
  target->SetParent(stand, false);
  Frames(1);
  EXPECT_LT(glm::length(Vector2(badge->transform().position()) - Vector2(Projected())), 0.01f);
}

// A camera rig that moves the camera late in the frame, before the badges, then tells them.
class PanningRig : public Behaviour {
 public:
  Camera* camera = nullptr;
  Vector3 step{0.0f};
  void LateUpdate() override {
    camera->transform().SetPosition(camera->transform().position() + step);
    LevelUi::CameraPlaced(*camera);
  }
};

// A far badge rests while the rig looks at it; it stands exactly where its point projects on the
// frame the camera brings it near, its target is moved back in front of the camera or it pops.
TEST_F(BadgeTest, ARestingFarBadgeIsPlacedOnTheFrameItComesNear) {
  rt->SetExecutionOrder<PanningRig>(-50);
  PanningRig* rig = nullptr;
  Build([&] {
    rig = &GameObject::Create("Rig").AddComponent<PanningRig>();
    rig->camera = camera;
  });
  badge->Init(target, 3);
  auto offBy = [](const Vector3& p) {
    return std::max({-p.x, p.x - 1080.0f, -p.y, p.y - 1920.0f});
  };
  // Placed exactly, or both where it stands and where it belongs lie well off the screen.
  auto check = [&](const std::string& when) {
    const Vector3 p = badge->transform().position(), q = Projected();
    if (glm::length(Vector2(p) - Vector2(q)) < 0.01f) return true;
    EXPECT_GT(offBy(p), 100.0f) << when;
    EXPECT_GT(offBy(q), 100.0f) << when;
    return false;
  };
  character->SetPosition({60, 0, 4});
  Frames(3);
  int rested = 0, comeNear = -1;
  rig->step = {0.5f, 0.0f, 0.0f};  // the camera pans over to it
  for (int f = 0; f < 140; ++f) {
    Frames(1);
    if (badge->resting()) ++rested;
    if (check("panning, frame " + std::to_string(f)) && comeNear < 0) comeNear = f;
  }
  EXPECT_GT(rested, 10) << "far off, its late step rested";
  EXPECT_GT(comeNear, 10) << "placed again once the camera came near";
  EXPECT_LT(comeNear, 140);

  rig->step = Vector3(0.0f);
  character->SetPosition({150, 0, 4});
  Frames(3);
  ASSERT_TRUE(badge->resting());
  ASSERT_FALSE(check("left far off"));
  target->SetLocalPosition({-80, 2.2f, 0});  // straight back in front of the camera
  Frames(1);
  EXPECT_TRUE(check("its target moved back"));

  target->SetLocalPosition({0, 2.2f, 0});
  Frames(3);
  ASSERT_TRUE(badge->resting());
  badge->ChangeLevel(4);  // a pop looks every frame
  Frames(1);
  EXPECT_FALSE(badge->resting());
  EXPECT_TRUE(badge->isScaleAnim());
  EXPECT_NEAR(badge->transform().localScale().x,
              badge->m_scaleAnimCurve.Evaluate(badge->scaleAnimCount()), 1e-6f);
  Frames(30);
  EXPECT_FALSE(badge->isScaleAnim()) << "the pop ran to its end";
  EXPECT_NEAR(badge->transform().localScale().x, badge->m_scaleAnimCurve.Evaluate(1.0f), 1e-6f);
  EXPECT_TRUE(badge->resting()) << "and it rests again";
}

// A rig that pans and turns the camera, by amounts that change from frame to frame.
class WanderingRig : public Behaviour {
 public:
  Camera* camera = nullptr;
  int frame = 0;
  void LateUpdate() override {
    ++frame;
    Transform& t = camera->transform();
    const float pace = 0.05f + 0.6f * static_cast<float>((frame * 7) % 11) / 10.0f;
    t.SetPosition(t.position() + Vector3(pace, 0.0f, 0.25f * pace));
    if (frame % 3 == 0) t.SetRotation(math::Euler(0, 0.4f * ((frame / 3) % 5), 0) * t.rotation());
    LevelUi::CameraPlaced(*camera);
  }
};

// Many far badges resting at all distances, a camera that pans and turns unevenly: on every frame
// each badge stands exactly where its point projects, or both lie well off the screen; a badge
// whose target dies while it rests says so on the frame after the death, as it did looking every
// frame.
TEST_F(BadgeTest, ManyRestingBadgesEachComeNearOnTheirFrameWhereverTheCameraGoes) {
  rt->SetExecutionOrder<WanderingRig>(-50);
  WanderingRig* rig = nullptr;
  std::vector<LevelUi*> badges;
  std::vector<Transform*> targets;
  Build([&] {
    rig = &GameObject::Create("Rig").AddComponent<WanderingRig>();
    rig->camera = camera;
    Transform& ui = badge->transform().parent()->root();
    for (int i = 0; i < 40; ++i) {
      badges.push_back(&content::BuildLevelBadge(&ui, "Badge" + std::to_string(i)));
      GameObject& who = GameObject::Create("Who" + std::to_string(i));
      // Along the camera's way and beside it, from a few units to hundreds away.
      const float along = 6.0f + static_cast<float>(i * i) * 0.35f;
      who.transform().SetPosition({along, 0.0f, 4.0f + static_cast<float>((i * 13) % 9) * 6.0f});
      targets.push_back(&who.transform());
    }
  });
  for (size_t i = 0; i < badges.size(); ++i) badges[i]->Init(targets[i], 2);
  auto offBy = [](const Vector3& p) {
    return std::max({-p.x, p.x - 1080.0f, -p.y, p.y - 1920.0f});
  };
  int rested = 0, placed = 0;
  for (int f = 0; f < 400; ++f) {
    Frames(1);
    for (size_t i = 0; i < badges.size(); ++i) {
      rested += badges[i]->resting();
      const Vector3 p = badges[i]->transform().position();
      const Vector3 q = camera->WorldToScreenPoint(targets[i]->position());
      if (glm::length(Vector2(p) - Vector2(q)) < 0.01f) {
        ++placed;
        continue;
      }
      ASSERT_GT(offBy(p), 100.0f) << "badge " << i << ", frame " << f;
      ASSERT_GT(offBy(q), 100.0f) << "badge " << i << ", frame " << f;
    }
  }
  EXPECT_GT(rested, 2000) << "far badges rested";
  EXPECT_GT(placed, 500) << "and were placed where they showed";

  // The camera stands; a resting badge loses its target.
  rig->SetEnabled(false);
  Frames(2);
  size_t far = badges.size();
  for (size_t i = 0; i < badges.size() && far == badges.size(); ++i) {
    if (badges[i]->resting()) far = i;
  }
  ASSERT_LT(far, badges.size());
  // A rig that looks without moving the camera.
  class Looker : public Behaviour {
   public:
    Camera* camera = nullptr;
    void LateUpdate() override { LevelUi::CameraPlaced(*camera); }
  };
  rt->SetExecutionOrder<Looker>(-50);
  Build([&] { GameObject::Create("Looker").AddComponent<Looker>().camera = camera; });
  Frames(2);
  ASSERT_TRUE(badges[far]->resting());
  LogCapture log;
  rt->Destroy(targets[far]->gameObject());
  auto said = [&] {
    int n = 0;
    for (const auto& l : log.lines()) n += l.text.find("no target to follow") != std::string::npos;
    return n;
  };
  Frames(1);  // it dies at this frame's end
  EXPECT_EQ(said(), 0);
  Frames(1);
  EXPECT_EQ(said(), 1);
}

TEST_F(BadgeTest, ABadgeWithoutItsTargetSaysSoOnce) {
  LogCapture log;
  badge->Init(target, 1);
  rt->Destroy(target->gameObject());
  Frames(5);
  int n = 0;
  for (const auto& l : log.lines()) n += l.text.find("no target to follow") != std::string::npos;
  EXPECT_EQ(n, 1);
}

TEST_F(BadgeTest, TheBuiltBadgeShowsTheLevelWithFontDigits) {
  badge->Init(target, 12);
  std::vector<std::string> shown;
  for (auto& d : badge->m_number->m_spd) shown.push_back(d->GetComponent<Image>()->sprite->name);
  EXPECT_EQ(shown, (std::vector<std::string>{" ", "1", "2"}));
}

TEST(DigitSpritesTest, DigitsAreInkedWhiteOverADarkOutlineAndTheBlankIsClear) {
  auto list = content::DigitSpriteList();
  ASSERT_EQ(list->m_Sprites.size(), 11u);
  std::vector<std::vector<uint8_t>> seen;
  for (int i = 0; i <= 10; ++i) {
    const Texture2D& tex = *list->GetSprite(i)->texture;
    int white = 0, dark = 0, inked = 0;
    for (int y = 0; y < tex.height(); ++y) {
      for (int x = 0; x < tex.width(); ++x) {
        Color c = tex.GetPixel(x, y);
        if (c.a < 0.9f) continue;
        ++inked;
        white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
        dark += c.r < 0.2f && c.g < 0.2f && c.b < 0.3f;
      }
    }
    if (i == 10) {
      EXPECT_EQ(inked, 0) << "the blank";
      EXPECT_GT(tex.width(), 4) << "as wide as a space";
    } else {
      EXPECT_GT(white, 100) << "digit " << i;
      EXPECT_GT(dark, 100) << "digit " << i;
      EXPECT_GT(tex.height(), 90);
      for (const auto& other : seen) EXPECT_NE(other, tex.pixels()) << "digit " << i;
      seen.push_back(tex.pixels());
    }
  }
  EXPECT_EQ(content::DigitSpriteList(), list) << "made once and shared";
}

}  // namespace
