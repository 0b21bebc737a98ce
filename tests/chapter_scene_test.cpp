// The chapter scene: its set-up from the item flags, the hint search, clicks on pieces, slots and
// targets, the completion with its one-shot save, and every scene of game A's built content solved
// by scripted clicks through the mouse state and the scene's update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_event.h"
#include "board/effects_manager.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/formats/sprite_set_format.h"
#include "engine/globals.h"
#include "engine/high_scores.h"
#include "engine/interface_manager.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/shell_links.h"
#include "engine/sound_manager.h"
#include "engine/transitions.h"
#include "platform/recording_device.h"
#include "platform/recording_sprite.h"
#include "scenes/back.h"
#include "scratch_dir.h"
#include "tests/random_draws.h"
#include "tests/resource_test_fixture.h"
#include "tools/sound_synth.h"

namespace {

namespace fs = std::filesystem;
using formats::SpriteSetSource;

constexpr float kDt = 0.025f;

// Item flags.
int Piece(int slot, int bit, bool visible = true) {
  return (slot << 2) | (bit << 6) | (visible ? 1 << 10 : 0);
}
int Target(int slot, int changesGroup = 0, int kind = 1) {
  return kind | (slot << 2) | (1 << 10) | (changesGroup << 16);
}

// A scene item for a synthetic scene bank: its flags and its box.
struct TestItem {
  int flags;
  int x, y, w, h;
};

// The scene's state, the frame loop and the clicks, shared by both fixtures. Every global the
// scene touches is put back afterwards.
class SceneDriver {
 protected:
  void Begin() {
    std::copy(std::begin(g_saveBlock), std::end(g_saveBlock), savedBlock_);
    std::copy(std::begin(g_highScores), std::end(g_highScores), savedScores_);
    for (HighScoreRow& row : g_highScores) row = HighScoreRow{};  // every score enters
    savedScreen_ = g_screenState;
    savedProfiles_.swap(g_profiles);
    savedCurrent_ = g_currentProfile;
    auto record = std::make_unique<ProfileRecord>();
    std::u16string name = u"Ilsa";
    std::copy(name.begin(), name.end(), record->name);
    record->name[name.size()] = 0;
    record->score = 0;
    g_profiles.push_back(std::move(record));
    g_currentProfile = 0;
    std::fill(std::begin(g_saveBlock), std::end(g_saveBlock), 0);
    g_screenState = 6;
    ResetTransitionGlobals();
    g_effectsManager.Clear();
    g_board.ClearEvents();
    device_ = platform::RecordingDevice::Create();
    g_back.OnCreateDevice(device_, nullptr);
    g_mouseX = g_mouseY = -100;
    g_leftButton = g_rightButton = 0;
    // Sounds, when the machine can play them: a tone in every slot.
    savedSound_ = g_pSoundManager;
    savedSoundOn_ = g_soundOn;
    sounds_ = std::make_unique<CSoundManager>();
    if (sounds_->Init(nullptr, 2, 44100, 16)) {
      std::vector<float> samples(22050);
      for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(static_cast<float>(i) * 0.05f);
      const std::vector<std::uint8_t> tone = EncodeOggVorbis(samples, 1, 22050);
      bool all = true;
      for (int i = 0; i < sounds_->SlotCount(); ++i)
        all = all && sounds_->AddSoundFromMemory(tone.data(), tone.size()) == 0;
      if (all) {
        g_soundOn = 1;
        g_pSoundManager = sounds_.get();
      }
    }
  }
  void End() {
    g_pSoundManager = savedSound_;
    g_soundOn = savedSoundOn_;
    sounds_.reset();
    g_back.SetState(CBack::NONE, 0, 0);
    g_back.OnDestroyDevice();
    g_board.ClearEvents();
    g_effectsManager.Clear();
    g_interfaceManager.CloseAll(true);
    for (CInterfaceWindow* w : g_interfaceManager.windows) delete w;
    g_interfaceManager.windows.clear();
    g_interfaceManager.topInputWindow = nullptr;
    g_interfaceManager.dimming = 0;
    ResetTransitionGlobals();
    g_tick25ms = g_tick50ms = g_tick250ms = g_tick500ms = g_tick1s = 0;
    g_leftButton = g_rightButton = 0;
    g_pSprite = nullptr;
    device_->Release();
    g_profiles.swap(savedProfiles_);
    g_currentProfile = savedCurrent_;
    g_screenState = savedScreen_;
    std::copy(std::begin(savedScores_), std::end(savedScores_), g_highScores);
    std::copy(std::begin(savedBlock_), std::end(savedBlock_), g_saveBlock);
  }

  // One frame of the chapter-scene screen: the background object's update, then the effects.
  void Frame(int left = 0, int right = 0) {
    ++frame_;
    g_tick25ms = 1;
    g_tick50ms = frame_ % 2 == 0;
    g_tick250ms = frame_ % 10 == 0;
    g_tick500ms = frame_ % 20 == 0;
    g_tick1s = frame_ % 40 == 0;
    g_leftButton = left;
    g_rightButton = right;
    g_back.Update(kDt, time_);
    g_effectsManager.Update(kDt);
    time_ += kDt;
    g_leftButton = g_rightButton = 0;
    if (sprite_) {
      // Now and then the scene is drawn as well.
      if (frame_ % 7 == 0) {
        g_pSprite = sprite_;
        g_back.Render(time_);
        sprite_->Clear();
        g_pSprite = nullptr;
      }
    }
  }
  void RunFor(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kDt) Frame();
  }
  void Click(int x, int y) {
    g_mouseX = x;
    g_mouseY = y;
    Frame(1);
  }
  // The last play of sound `id` since Mark(), when sounds are on.
  void Mark() {
    for (int i = 0; i < kMaxSounds; ++i) {
      SoundSlot* s = sounds_ ? sounds_->Slot(i) : nullptr;
      lastVoices_[i] = s ? s->lastVoice : -1;
    }
  }
  bool Played(int id) {
    SoundSlot* s = g_pSoundManager ? g_pSoundManager->Slot(id) : nullptr;
    return s && s->lastVoice != lastVoices_[id];
  }
  bool HaveSound() const { return g_pSoundManager != nullptr; }

  static SpriteBox Box(int i) { return g_back.SceneItemBox(i); }
  static bool Inside(const SpriteBox& b, int x, int y) {
    return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
  }
  // A point of item i that no item above it would take the click at; false when there is none.
  static bool FreePoint(int i, int& x, int& y) {
    const SpriteBox b = Box(i);
    for (int py = b.y + b.height / 2, n = 0; n < b.height; ++n, py += (n % 2 ? n : -n)) {
      for (int px = b.x; px < b.x + b.width; px += 2) {
        bool covered = false;
        for (int j = i + 1; j < g_back.itemCount && !covered; ++j) {
          covered = g_back.itemStates[j] == 0 && g_back.itemAlphas[j] != 0 && Inside(Box(j), px, py);
        }
        if (!covered && Inside(b, px, py)) {
          x = px;
          y = py;
          return true;
        }
      }
    }
    return false;
  }

  platform::RecordingDevice* device_ = nullptr;
  platform::RecordingSprite* sprite_ = nullptr;
  int frame_ = 0;
  float time_ = 0;

 private:
  std::int32_t savedBlock_[kSaveBlockCapacity];
  HighScoreRow savedScores_[kHighScoreCapacity];
  std::vector<std::unique_ptr<ProfileRecord>> savedProfiles_;
  int savedCurrent_ = -1;
  int savedScreen_ = 0;
  CSoundManager* savedSound_ = nullptr;
  unsigned char savedSoundOn_ = 0;
  std::unique_ptr<CSoundManager> sounds_;
  int lastVoices_[kMaxSounds] = {};
};

// Scenes of a synthetic scene bank (media.sfp entry 0, variant -1: picture 0, slots 1, items 2).
class SyntheticSceneTest : public ResourceFolderTest, protected SceneDriver {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    Begin();
  }
  void TearDown() override {
    End();
    ResourceFolderTest::TearDown();
  }

  // Writes the bank as media.sfp entry `bankEntry` (the entries before it are copies) and enters
  // the scene of `variant`; the scene's result.
  int Enter(const std::vector<TestItem>& items, int bankEntry = 0, int variant = -1) {
    SpriteSetSource s;
    s.flags = formats::kSsImageRects | formats::kSsPieces | formats::kSsComposites |
              formats::kSsCompositeBox | formats::kSsFrames | formats::kSsFrameExtra | formats::kSsAnimations;
    s.wordMask = 0x3FFF;
    s.byteMask = 0x3FFF;
    std::vector<std::int32_t> itemFrames, slotFrames;
    for (const TestItem& it : items) {
      SpriteSetSource::Composite c;
      c.boxX = it.x;
      c.boxY = it.y;
      c.boxWidth = it.w;
      c.boxHeight = it.h;
      s.composites.push_back(c);
      s.frames.push_back({static_cast<std::int32_t>(s.composites.size() - 1), 1, 0, 0, it.flags});
      itemFrames.push_back(static_cast<std::int32_t>(s.frames.size() - 1));
    }
    // Slot composites without pieces: nothing to draw, the scene still runs.
    for (int k = 0; k < 4; ++k) {
      s.composites.push_back({});
      s.frames.push_back({static_cast<std::int32_t>(s.composites.size() - 1), 1, 0, 0, 0});
      slotFrames.push_back(static_cast<std::int32_t>(s.frames.size() - 1));
    }
    s.animations.assign(9, {0, {0}});
    s.animations[variant == -1 ? 1 : variant + 3] = {0, slotFrames};
    s.animations[variant == -1 ? 2 : variant + 6] = {0, itemFrames};
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(formats::WriteSpriteSet(s, bytes));
    std::vector<formats::PackSourceEntry> entries;
    for (int e = 0; e <= bankEntry; ++e) entries.push_back({"scene" + std::to_string(e) + ".spr", bytes});
    WritePack("media.sfp", entries);
    return g_back.SetState(CBack::SCENE, bankEntry, variant);
  }
};

// The masks start as 31 with every counted item's bit flipped: a slot whose items all have flag
// bit 0 set (targets, never counted) starts complete, a bit counted twice cancels, and items
// outside the four slots or the five bits change nothing.
TEST_F(SyntheticSceneTest, MaskBuild) {
  ASSERT_EQ(0, Enter({
                   {Target(0), 10, 100, 50, 50},
                   {Target(1), 70, 100, 50, 50},
                   {Piece(1, 0), 130, 100, 20, 20},
                   {Piece(1, 1), 160, 100, 20, 20},
                   {Piece(2, 3), 190, 100, 20, 20},
                   {Piece(2, 3), 220, 100, 20, 20},
                   {Piece(3, 2) | (2 << 0), 250, 100, 20, 20},  // kind 2: a counted target
                   {Piece(5, 0), 280, 100, 20, 20},             // no such slot
                   {Piece(3, 7), 310, 100, 20, 20},             // no such bit
                   {Piece(0, 1, false), 340, 100, 21, 11},
               }));
  EXPECT_EQ(g_back.state, CBack::SCENE);
  EXPECT_EQ(g_back.itemCount, 10);
  EXPECT_EQ(g_back.slotMasks[0], 31 ^ 2);
  EXPECT_EQ(g_back.slotMasks[1], 31 ^ 3);
  EXPECT_EQ(g_back.slotMasks[2], 31);  // bit 3 twice
  EXPECT_EQ(g_back.slotMasks[3], 31 ^ 4);
  EXPECT_EQ(g_back.itemAlphas[9], 0.0f);
  EXPECT_EQ(g_back.itemAlphas[2], 1.0f);
  EXPECT_EQ(g_back.itemStates[7], -2);  // takes no part
  EXPECT_EQ(g_back.itemStates[8], -2);
  EXPECT_EQ(g_back.itemStates[2], 0);
  EXPECT_FLOAT_EQ(g_back.itemCentres[9][0], 350.0f);  // 340 + 21 / 2
  EXPECT_FLOAT_EQ(g_back.itemCentres[9][1], 105.0f);  // 100 + 11 / 2
  EXPECT_FLOAT_EQ(g_back.zoom, 1.2f);
  EXPECT_FLOAT_EQ(g_back.zoomTarget, 1.0f);
  // The three title texts wait in the board's event list.
  EXPECT_EQ(g_board.events.size(), 3u);
  // An invalid item never takes a click.
  Click(285, 105);
  EXPECT_EQ(g_back.itemStates[7], -2);
}

// The item arrays hold 50: a longer item animation is cut to 50.
TEST_F(SyntheticSceneTest, ItemCountIsCappedAt50) {
  std::vector<TestItem> items;
  for (int i = 0; i < 60; ++i) items.push_back({Target(i % 4), 10 * (i % 10), 100, 5, 5});
  ASSERT_EQ(0, Enter(items));
  EXPECT_EQ(g_back.itemCount, 50);
  RunFor(1.0f);
}

// The hint takes the topmost idle piece that no visible idle target above it covers; with no
// piece left, the first complete slot and its first target; with nothing, the charge stays.
TEST_F(SyntheticSceneTest, HintSearch) {
  ASSERT_EQ(0, Enter({
                   {Piece(0, 0), 100, 200, 20, 20},        // 0: free
                   {Piece(0, 1), 300, 200, 20, 20},        // 1: covered by 2
                   {Target(2), 290, 190, 60, 60},          // 2: covers 1's centre
                   {Target(1), 500, 300, 60, 60},          // 3
                   {Target(1, 0, 3), 600, 300, 60, 60},    // 4
                   {Piece(0, 2, false), 50, 400, 20, 20},  // 5: hidden, above 2 in no box
               }));
  // Slots 1 and 2 have no counted items: complete from the start.
  ASSERT_EQ(g_back.slotMasks[1], 31);
  ASSERT_EQ(g_back.slotMasks[2], 31);
  g_back.hintCharge = 20;
  Click(179, 35);
  EXPECT_EQ(g_back.highlightedItem, 5);  // hidden pieces count too
  EXPECT_FLOAT_EQ(g_back.highlightTimer, 3.0f);
  EXPECT_EQ(g_back.hintCharge, 0.0f);

  g_back.itemStates[5] = -2;
  g_back.hintCharge = 20;
  Click(179, 35);
  EXPECT_EQ(g_back.highlightedItem, 0);  // 1 is covered by target 2
  EXPECT_EQ(g_back.highlightedSlot, -1);

  // A click elsewhere shortens the highlight.
  Click(700, 550);
  EXPECT_FLOAT_EQ(g_back.highlightTimer, 0.1f);
  RunFor(0.2f);
  EXPECT_EQ(g_back.highlightedItem, -1);

  // No pieces: the first complete slot, 1, and its first target, item 3.
  g_back.itemStates[0] = g_back.itemStates[1] = -2;
  g_back.hintCharge = 20;
  Click(179, 35);
  EXPECT_EQ(g_back.highlightedSlot, 1);
  EXPECT_EQ(g_back.highlightedItem, 3);

  // Nothing at all: no highlight, the charge stays full.
  for (int k = 0; k < 4; ++k) g_back.slotMasks[k] = 0x20 | 31;
  g_back.hintCharge = 20;
  Click(179, 35);
  EXPECT_EQ(g_back.highlightedSlot, -1);
  EXPECT_EQ(g_back.highlightedItem, -1);
  EXPECT_EQ(g_back.highlightTimer, 0.0f);
  EXPECT_FLOAT_EQ(g_back.hintCharge, 20.0f);

  // An uncharged hint does nothing.
  g_back.slotMasks[1] = 31;
  g_back.hintCharge = 10;
  Click(179, 35);
  EXPECT_EQ(g_back.highlightedSlot, -1);
}

// Slots are selected and deselected by clicks and a right-button release; a target of another
// slot plays 12 and keeps everything; the right target is used and changes its group.
TEST_F(SyntheticSceneTest, SlotsAndTargets) {
  ASSERT_EQ(0, Enter({
                   {Target(0, 3), 100, 200, 60, 60},              // 0: slot 0, changes group 3
                   {Target(1), 300, 200, 60, 60},                 // 1: slot 1
                   {Piece(2, 0) | (3 << 12), 500, 200, 20, 20},   // 2: group 3, visible
                   {(3 << 12) | (3 << 2) | 3, 600, 200, 20, 20},  // 3: group 3, hidden
               }));
  ASSERT_EQ(g_back.slotMasks[0], 31);
  ASSERT_EQ(g_back.slotMasks[1], 31);
  // A piece while no slot is selected flies; here the slot is selected first.
  Mark();
  Click(258, 48);
  EXPECT_EQ(g_back.selectedSlot, 0);
  EXPECT_TRUE(!HaveSound() || Played(1));
  Mark();
  Click(258, 48);  // again: deselected, silently
  EXPECT_EQ(g_back.selectedSlot, -1);
  EXPECT_TRUE(!HaveSound() || !Played(1));
  Click(258, 48);
  Frame(0, 3);  // a right release deselects
  EXPECT_EQ(g_back.selectedSlot, -1);

  Click(258, 48);
  Click(510, 210);  // a piece while a slot is selected: taken, nothing happens
  EXPECT_EQ(g_back.itemStates[2], 0);
  EXPECT_EQ(g_back.selectedSlot, 0);
  Mark();
  Click(330, 230);  // slot 1's target with slot 0 selected
  EXPECT_TRUE(!HaveSound() || Played(12));
  EXPECT_EQ(g_back.selectedSlot, 0);
  EXPECT_EQ(g_back.itemStates[1], 0);
  EXPECT_EQ(g_back.slotMasks[0], 31);
  EXPECT_EQ(g_back.slotMasks[1], 31);

  Mark();
  Click(130, 230);  // the right target
  EXPECT_TRUE(!HaveSound() || Played(2));
  EXPECT_EQ(g_back.selectedSlot, -1);
  EXPECT_EQ(g_back.slotMasks[0], 31 | 0x20);
  EXPECT_EQ(g_back.itemStates[0], -1);
  EXPECT_EQ(g_back.itemStates[2], -1);  // visible: leaves
  EXPECT_EQ(g_back.itemStates[3], 1);   // hidden: appears
  EXPECT_GT(g_back.groupFades[3], 0.0f);
  RunFor(1.1f);
  EXPECT_EQ(g_back.itemStates[0], -2);
  EXPECT_EQ(g_back.itemStates[3], -2);
  EXPECT_EQ(g_back.itemAlphas[3], 1.0f);
  EXPECT_FLOAT_EQ(g_back.groupFades[3], 1.0f);
  // Used slots cannot be selected again.
  Click(258, 48);
  EXPECT_EQ(g_back.selectedSlot, -1);
}

// The pause button opens the pause window and the click goes on to the items below it; the
// buttons' tooltips follow the mouse.
TEST_F(SyntheticSceneTest, PauseButtonAndTooltips) {
  ASSERT_EQ(0, Enter({{Piece(0, 0), 600, 20, 40, 40}}));
  g_mouseX = 178;
  g_mouseY = 40;
  Frame();
  EXPECT_EQ(g_interfaceManager.requestedTooltip, 32);
  g_mouseX = 620;
  Frame();
  EXPECT_EQ(g_interfaceManager.requestedTooltip, 33);
  g_mouseX = 400;
  g_mouseY = 300;
  Frame();
  EXPECT_EQ(g_interfaceManager.requestedTooltip, -1);
  Click(622, 35);
  EXPECT_EQ(g_back.pausePressed, 1);
  EXPECT_NE(g_interfaceManager.FindWindow(6), nullptr);
  EXPECT_EQ(g_back.itemStates[0], -1);  // the piece under the button was taken as well
}

// The first scene's hint opens, once the panel has settled and the titles have gone, while the
// pointer rests on the pause button: the button asks for no tooltip over the hint's text, then or in
// the frames after.
TEST_F(SyntheticSceneTest, HintOpeningUnderTheRestingPointerTakesNoTooltip) {
  g_saveBlock[SaveSlot::Level] = 0;
  g_saveBlock[SaveSlot::SceneMarker] = -1;
  g_saveBlock[71] = 1;  // the first scene's dialogue was seen
  ASSERT_EQ(0, Enter({{Piece(0, 0), 300, 300, 40, 40}}));
  const int hint = Roles().chapterTutorial.panelHint;
  g_mouseX = 620;
  g_mouseY = 35;
  Frame();
  ASSERT_EQ(g_interfaceManager.requestedTooltip, 33);
  for (int i = 0; i < 200 && !g_interfaceManager.FindWindow(hint); ++i) Frame();
  ASSERT_NE(g_interfaceManager.FindWindow(hint), nullptr);
  EXPECT_EQ(g_interfaceManager.requestedTooltip, -1);
  Frame();
  EXPECT_EQ(g_interfaceManager.requestedTooltip, -1);
}

// A clicked piece flies into its slot in a second; the slot's last piece completes it.
TEST_F(SyntheticSceneTest, PieceFliesToItsSlot) {
  std::vector<TestItem> items = {{Target(0), 100, 400, 60, 60}};
  for (int b = 0; b < 5; ++b) items.push_back({Piece(0, b), 100 + 40 * b, 200, 20, 20});
  ASSERT_EQ(0, Enter(items));
  EXPECT_EQ(g_back.slotMasks[0], 0);
  for (int b = 0; b < 5; ++b) {
    Mark();
    Click(110 + 40 * b, 210);
    EXPECT_TRUE(!HaveSound() || Played(7));
    EXPECT_EQ(g_back.itemStates[1 + b], -1);
    RunFor(0.5f);
    EXPECT_EQ(g_back.slotMasks[0], (1 << b) - 1);
    Mark();
    RunFor(0.55f);
    EXPECT_EQ(g_back.slotMasks[0], (2 << b) - 1);
    EXPECT_EQ(g_back.itemStates[1 + b], -2);
    EXPECT_TRUE(!HaveSound() || Played(b == 4 ? 26 : 28));
  }
  // A done piece takes no more clicks.
  Click(110, 210);
  EXPECT_EQ(g_back.itemStates[1], -2);
}

// A flying piece leaves two particles on each 25 ms tick, a glint and a drifting spark, drawn
// in order: the glint's spin, rotation and scale, the spark's velocity, spin, rotation and scale.
TEST_F(SyntheticSceneTest, AFlightLeavesTwoParticlesPerTick) {
  ASSERT_EQ(0, Enter({{Target(0), 100, 400, 60, 60}, {Piece(0, 0), 100, 200, 20, 20}}));
  Click(110, 210);
  ASSERT_EQ(g_back.itemStates[1], -1);
  g_effectsManager.Clear();
  g_tick25ms = 1;
  g_tick50ms = g_tick250ms = g_tick500ms = g_tick1s = 0;
  std::srand(321);
  g_back.Update(0.01f, 1.0f);
  g_tick25ms = 0;
  const int after = std::rand();
  std::srand(321);
  float draws[8];
  for (float& d : draws) d = static_cast<float>(std::rand());
  EXPECT_EQ(after, std::rand());
  const auto& particles = g_effectsManager.SpriteParticles();
  ASSERT_EQ(particles.size(), 2u);
  const SpriteParticle& glint = *particles[0];
  EXPECT_EQ(glint.sprite.animation, 2);
  EXPECT_FLOAT_EQ(glint.rotationSpeed, 3 - draws[0] / 5461.1665f);
  EXPECT_FLOAT_EQ(glint.rotation, draws[1] / 5217.675f);
  EXPECT_FLOAT_EQ(glint.scale, 0.6f + draws[2] / 54611.664f);
  const SpriteParticle& spark = *particles[1];
  EXPECT_EQ(spark.sprite.animation, 1);
  EXPECT_FLOAT_EQ(spark.vx, 20 - draws[3] / 819.175f);
  EXPECT_FLOAT_EQ(spark.vy, 20 - draws[4] / 819.175f);
  EXPECT_FLOAT_EQ(spark.rotationSpeed, 3 - draws[5] / 5461.1665f);
  EXPECT_FLOAT_EQ(spark.rotation, draws[6] / 5217.675f);
  EXPECT_FLOAT_EQ(spark.scale, 1 + draws[7] / 54611.664f);
  for (const auto& p : particles) EXPECT_EQ(p->colour, 0xFF5BABF5u);
  // Without the tick, nothing.
  g_effectsManager.Clear();
  g_back.Update(0.01f, 1.01f);
  EXPECT_TRUE(particles.empty());
}

// A target appearing sparkles twice on each 25 ms tick, each sparkle drawn in order: its
// velocity, its place in the target's box, its rotation speed, rotation, scale and life.
TEST_F(SyntheticSceneTest, AnAppearingTargetSparklesInDrawOrder) {
  using random_draws::Value;
  ASSERT_EQ(0, Enter({{Target(0), 100, 400, 60, 40}}));
  g_back.itemStates[0] = 1;
  g_back.itemAlphas[0] = 0.5f;
  g_effectsManager.Clear();
  g_tick25ms = 1;
  g_tick50ms = g_tick250ms = g_tick500ms = g_tick1s = 0;
  const auto stream = random_draws::Stream(323, 100);
  g_back.Update(0.01f, 1.0f);
  g_tick25ms = 0;
  const SpriteBox box = Box(0);
  ASSERT_GT(box.width, 0);
  ASSERT_GT(box.height, 0);
  const float left = static_cast<float>(box.x), top = static_cast<float>(box.y);
  const float width = static_cast<float>(box.width), height = static_cast<float>(box.height);
  const std::vector<Value> sparkle = {
      {"velocity x", [](float r) { return r / 819.175f - 20; }, [](const SpriteParticle& p) { return p.vx; }},
      {"velocity y", [](float r) { return r / 819.175f - 20; }, [](const SpriteParticle& p) { return p.vy; }},
      {"x", [=](float r) { return left + r / (32767.0f / width); },
       [](const SpriteParticle& p) { return p.x; }},
      {"y", [=](float r) { return top + r / (32767.0f / height); },
       [](const SpriteParticle& p) { return p.y; }},
      {"rotation speed", [](float r) { return 3 - r / 5461.1665f; },
       [](const SpriteParticle& p) { return p.rotationSpeed; }},
      {"rotation", [](float r) { return r / 5217.675f; }, [](const SpriteParticle& p) { return p.rotation; }},
      {"scale", [](float r) { return 0.4f + r / 40958.75f; },
       [](const SpriteParticle& p) { return p.scale; }},
      {"life", [](float r) { return 1 + r / 32767.0f; }, [](const SpriteParticle& p) { return p.life; }},
  };
  EXPECT_EQ(random_draws::ExpectDrawnInOrder(stream, 1, sparkle), 2);
}

// The completion runs once: after it saved and left, later seconds change nothing.
TEST_F(SyntheticSceneTest, CompletionRunsOnce) {
  ASSERT_EQ(0, Enter({{Target(0), 100, 400, 60, 60}}));
  g_saveBlock[SaveSlot::Level] = 95;
  g_saveBlock[SaveSlot::Score] = 123456;
  g_saveBlock[SaveSlot::SceneMarker] = 1;
  for (int k = 0; k < 4; ++k) g_back.slotMasks[k] = 31 | 0x20;
  g_board.ClearEvents();
  RunFor(1.0f);
  EXPECT_EQ(g_back.completionCounter, -1);
  RunFor(4.0f);
  ASSERT_TRUE(g_transitionRunning);
  EXPECT_EQ(g_transitionTarget, 8);
  EXPECT_EQ(g_saveBlock[SaveSlot::GameCompleted], 1);
  EXPECT_EQ(g_saveBlock[SaveSlot::Level], 0);
  int rows = 0;
  for (int r = 0; r < HighScoreRows(); ++r) rows += g_highScores[r].score == 123456u ? 1 : 0;
  EXPECT_EQ(rows, 1);
  // The scene goes on updating until the transition's midpoint: nothing runs a second time.
  ResetTransitionGlobals();
  g_saveBlock[SaveSlot::Level] = 95;
  g_saveBlock[SaveSlot::Score] = 123456;
  RunFor(3.0f);
  EXPECT_FALSE(g_transitionRunning);
  EXPECT_EQ(g_saveBlock[SaveSlot::SceneMarker], -1);
  rows = 0;
  for (int r = 0; r < HighScoreRows(); ++r) rows += g_highScores[r].score == 123456u ? 1 : 0;
  EXPECT_EQ(rows, 1);
}

// --- game B's scene ------------------------------------------------------------------------------

class SyntheticSceneBTest : public SyntheticSceneTest {
 protected:
  void SetUp() override {
    SetEdition(kOltavaEdition);
    SyntheticSceneTest::SetUp();
  }
  void TearDown() override {
    SyntheticSceneTest::TearDown();
    SetEdition(kBrakmereEdition);
  }
  static int SlotX(int k) { return 285 + 76 * k; }
};

// Game B's slots of variants -1 and 1 start empty and gain their counted items' bits; the other
// variants start complete and lose them, as in game A.
TEST_F(SyntheticSceneBTest, SlotsOfVariantsMinusOneAndOneStartEmpty) {
  const std::vector<TestItem> items = {
      {Target(1), 10, 100, 50, 50},
      {Piece(0, 0), 130, 100, 20, 20},
      {Piece(0, 3), 160, 100, 20, 20},
      {Piece(2, 1) | 2, 190, 100, 20, 20},  // a counted target
  };
  for (int variant : {-1, 0, 1, 2}) {
    SCOPED_TRACE(variant);
    ASSERT_EQ(0, Enter(items, 0, variant));
    const bool empty = variant == -1 || variant == 1;
    EXPECT_EQ(g_back.slotMasks[0], empty ? 9 : 31 ^ 9);
    EXPECT_EQ(g_back.slotMasks[1], empty ? 0 : 31);
    EXPECT_EQ(g_back.slotMasks[2], empty ? 2 : 31 ^ 2);
    EXPECT_EQ(g_back.slotMasks[3], empty ? 0 : 31);
    g_back.SetState(CBack::NONE, 0, 0);
  }
}

// Game B's panel: slots at (285 + 76 k, 40), the pause button at (587, 30), the hint button at
// (215, 30), their tooltips 30 and 29; the hint points at a complete slot before any piece.
TEST_F(SyntheticSceneBTest, PanelPlacesAndTheHintPrefersASlot) {
  ASSERT_EQ(0, Enter(
                   {
                       {Piece(0, 0), 100, 200, 20, 20},  // 0: a free piece
                       {Target(1), 500, 300, 60, 60},    // 1: slot 1's target
                   },
                   0, 0));
  ASSERT_EQ(g_back.slotMasks[1], 31);
  g_mouseX = 215;
  g_mouseY = 30;
  Frame();
  EXPECT_EQ(g_interfaceManager.requestedTooltip, 29);
  g_mouseX = 587;
  Frame();
  EXPECT_EQ(g_interfaceManager.requestedTooltip, 30);
  g_mouseX = 622;
  g_mouseY = 35;
  Frame();
  EXPECT_EQ(g_interfaceManager.requestedTooltip, -1);

  g_back.hintCharge = 20;
  Click(215, 30);
  EXPECT_EQ(g_back.highlightedSlot, 1);
  EXPECT_EQ(g_back.highlightedItem, 1);
  EXPECT_FLOAT_EQ(g_back.hintCharge, 0.0f);

  Click(258, 48);  // game A's slot 0: nothing
  EXPECT_EQ(g_back.selectedSlot, -1);
  Click(SlotX(1), 40);
  EXPECT_EQ(g_back.selectedSlot, 1);
  Click(SlotX(1) + 30, 40);
  EXPECT_EQ(g_back.selectedSlot, -1);
  Click(587, 30);
  EXPECT_EQ(g_back.pausePressed, 1);
}

// A piece arrives at game B's slot position with sound 27, the slot's last with sound 5.
TEST_F(SyntheticSceneBTest, PiecesArriveWithGameBsSounds) {
  std::vector<TestItem> items = {{Target(0), 100, 400, 60, 60}};
  for (int b = 0; b < 5; ++b) items.push_back({Piece(0, b), 100 + 40 * b, 200, 20, 20});
  ASSERT_EQ(0, Enter(items, 0, 0));
  for (int b = 0; b < 5; ++b) {
    Click(110 + 40 * b, 210);
    Mark();
    RunFor(1.05f);
    EXPECT_EQ(g_back.slotMasks[0], (2 << b) - 1);
    EXPECT_TRUE(!HaveSound() || Played(b == 4 ? 5 : 27));
  }
}

// In the first scene (bank 6, level 0) the first slot to complete is used at once and its dialogue
// opens; another slot queues hint 61. Once the dialogue was shown slot 0 waits for the player.
TEST_F(SyntheticSceneBTest, FirstSceneUsesItsFirstSlotAtOnce) {
  std::vector<TestItem> items = {{Target(0), 100, 400, 60, 60}, {Target(1), 300, 400, 60, 60}};
  for (int b = 0; b < 5; ++b) items.push_back({Piece(0, b), 100 + 40 * b, 200, 20, 20});
  for (int b = 0; b < 5; ++b) items.push_back({Piece(1, b), 100 + 40 * b, 300, 20, 20});
  g_saveBlock[SaveSlot::SceneMarker] = -1;
  ASSERT_EQ(0, Enter(items, 6, -1));
  ASSERT_EQ(g_back.slotMasks[0], 31);
  g_back.selectedSlot = 0;
  g_back.slotGlows[0] = 1;  // a glow at 1 is reached again once deselected
  g_back.selectedSlot = -1;
  g_queuedHint = -1;
  g_queuedHintDelay = 0;
  Frame();
  EXPECT_EQ(g_back.slotMasks[0], 31 | 0x20);
  EXPECT_EQ(g_back.selectedSlot, -1);
  EXPECT_EQ(g_queuedHint, -1);
  RunFor(0.5f);  // slot 1's glow reaches 1
  EXPECT_EQ(g_queuedHint, 61);
  g_queuedHint = -1;
  g_queuedHintDelay = 0;

  // With dialogue 72 already shown the slot stays for the player.
  g_back.SetState(CBack::NONE, 0, 0);
  g_saveBlock[72] = 1;
  g_saveBlock[61] = 1;
  ASSERT_EQ(0, Enter(items, 6, -1));
  RunFor(1.0f);
  EXPECT_EQ(g_back.slotMasks[0], 31);
  EXPECT_EQ(g_queuedHint, -1);
  g_queuedHintDelay = 0;
}

// Game B's completion has no finale: the closing text, or the reward event and its text at a
// chapter's last scene; the counter stays 1 until the events are done, then the scene is left.
TEST_F(SyntheticSceneBTest, CompletionWithoutFinale) {
  for (int marker : {0, 2}) {
    SCOPED_TRACE(marker);
    ResetTransitionGlobals();
    ASSERT_EQ(0, Enter({{Target(0), 100, 400, 60, 60}}, 0, 0));
    g_saveBlock[SaveSlot::Level] = 30;
    g_saveBlock[SaveSlot::SceneMarker] = marker;
    for (int k = 0; k < 4; ++k) g_back.slotMasks[k] = 31 | 0x20;
    g_board.ClearEvents();
    RunFor(1.0f);
    EXPECT_EQ(g_back.completionCounter, 1);
    bool closing = false, reward = false, item = false;
    for (const BoardEvent* e : g_board.events) {
      closing = closing || (e->type == Text && e->slot == 9);
      reward = reward || (e->type == Text && e->slot == 10);
      item = item || e->type == EventTypes().sceneItem;
    }
    EXPECT_EQ(closing, marker < 2);
    EXPECT_EQ(reward, marker == 2);
    EXPECT_EQ(item, marker == 2);
    int maxCounter = 0;
    for (int f = 0; f < 40 * 10 && !g_transitionRunning; ++f) {
      Frame();
      maxCounter = std::max(maxCounter, g_back.completionCounter);
    }
    ASSERT_TRUE(g_transitionRunning);
    EXPECT_EQ(maxCounter, 1);
    EXPECT_EQ(g_transitionTarget, 5);
    EXPECT_EQ(g_saveBlock[SaveSlot::SceneMarker], marker == 2 ? -1 : marker + 1);
    g_back.SetState(CBack::NONE, 0, 0);
  }
}

// --- every scene of the built content, solved -------------------------------------------------------

void SetFolder(WCHAR* dst, const std::string& path) {
  const std::u16string w = FromUtf8(path);
  ASSERT_LT(w.size(), static_cast<std::size_t>(MAX_PATH));
  std::copy(w.begin(), w.end(), dst);
  dst[w.size()] = 0;
}

class BuiltSceneTest : public ::testing::Test, protected SceneDriver {
 protected:
  void SetUp() override {
    std::copy(std::begin(g_exeFolder), std::end(g_exeFolder), savedExe_);
    std::copy(std::begin(g_tempFilePath), std::end(g_tempFilePath), savedTemp_);
    std::copy(std::begin(g_userDataFolder), std::end(g_userDataFolder), savedUser_);
    scratch_ = ScratchDir("chapter_scene");
    fs::create_directories(scratch_);
    const fs::path gameFolder = fs::path(VQ_BIN_DIR) / (Edition().isGameB ? "oltava" : "brakmere");
    SetFolder(g_exeFolder, gameFolder.string() + "/");
    SetFolder(g_userDataFolder, scratch_.string() + "/");
    SetFolder(g_tempFilePath, (scratch_ / "data.tmp").string());
    hasContent_ = fs::exists(gameFolder / "Resources" / "media.sfp");
    Begin();
    sprite_ = &sprite_storage_;
    g_interfaceManager.ingameBank.OnCreateDevice(device_);
    if (hasContent_) g_interfaceManager.LoadIngameSprites(Edition().isGameB ? 25 : 49);
  }
  void TearDown() override {
    g_interfaceManager.ingameBank.Unload();
    g_interfaceManager.ingameBank.OnDestroyDevice();
    End();
    std::copy(std::begin(savedExe_), std::end(savedExe_), g_exeFolder);
    std::copy(std::begin(savedTemp_), std::end(savedTemp_), g_tempFilePath);
    std::copy(std::begin(savedUser_), std::end(savedUser_), g_userDataFolder);
  }

  // Clicks until every slot is used: pieces while no slot is complete, then each complete slot
  // carried to its target. False when no click is left to make.
  bool Solve() {
    for (int guard = 0; guard < 200; ++guard) {
      int used = 0;
      for (int k = 0; k < 4; ++k) used += (g_back.slotMasks[k] & 0x20) ? 1 : 0;
      if (used == 4) return true;
      bool acted = false;
      for (int k = 0; k < 4 && !acted; ++k) {
        if (g_back.slotMasks[k] != 31) continue;
        for (int i = g_back.itemCount - 1; i >= 0 && !acted; --i) {
          const int f = g_back.itemFlags[i];
          if ((f & 3) == 0 || ((f >> 2) & 15) != k || g_back.itemStates[i] != 0 || g_back.itemAlphas[i] == 0)
            continue;
          int x = 0, y = 0;
          if (!FreePoint(i, x, y)) continue;
          if (Edition().isGameB) {
            Click(285 + 76 * k, 40);
          } else {
            Click(258 + 95 * k, 48);
          }
          if (g_back.selectedSlot != k) return false;
          // Over the target the drawing marks the carried object as usable.
          g_mouseX = x;
          g_mouseY = y;
          g_pSprite = sprite_;
          g_back.Render(time_);
          g_pSprite = nullptr;
          EXPECT_EQ(g_back.targetHover, 1);
          Click(x, y);
          if (!(g_back.slotMasks[k] & 0x20)) return false;
          acted = true;
        }
      }
      for (int i = g_back.itemCount - 1; i >= 0 && !acted; --i) {
        if ((g_back.itemFlags[i] & 3) != 0 || g_back.itemStates[i] != 0 || g_back.itemAlphas[i] == 0)
          continue;
        int x = 0, y = 0;
        if (!FreePoint(i, x, y)) continue;
        Click(x, y);
        if (g_back.itemStates[i] != -1) return false;
        acted = true;
      }
      if (!acted) return false;
      RunFor(1.1f);
    }
    return false;
  }

  bool hasContent_ = false;

 private:
  platform::RecordingSprite sprite_storage_;
  fs::path scratch_;
  WCHAR savedExe_[MAX_PATH], savedTemp_[MAX_PATH], savedUser_[MAX_PATH];
};

TEST_F(BuiltSceneTest, EveryChapterSceneIsSolvedAndLeft) {
  if (!hasContent_) GTEST_SKIP() << "no built content";
  struct Case {
    int level, marker, bank, variant;
  };
  std::vector<Case> cases;
  for (int c = 1; c <= 4; ++c) {
    cases.push_back({24 * (c - 1), -1, 4 * c + 16, -1});
    cases.push_back({24 * (c - 1) + 12, 0, 4 * c + 17, 0});
    cases.push_back({24 * (c - 1) + 12, 1, 4 * c + 17, 1});
    cases.push_back({24 * c, 2, 4 * c + 17, 2});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " marker " + std::to_string(c.marker));
    std::fill(std::begin(g_saveBlock), std::end(g_saveBlock), 0);
    for (int slot = SaveSlot::HintShown; slot <= SaveSlot::DialogueShownLast; ++slot) g_saveBlock[slot] = 1;
    g_saveBlock[SaveSlot::Level] = c.level;
    g_saveBlock[SaveSlot::SceneMarker] = c.marker;
    g_saveBlock[SaveSlot::Score] = 5000 + c.level;
    ResetTransitionGlobals();
    g_back.SetState(CBack::NONE, 0, 0);
    ASSERT_EQ(0, g_back.SetState(CBack::SCENE, c.bank, c.variant));
    // Every piece is visible at the start and every slot starts empty.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(g_back.slotMasks[k], 0);
    RunFor(1.0f);
    ASSERT_TRUE(Solve());

    bool sawItem = false, sawClosingText = false;
    int maxCounter = 0;
    for (int f = 0; f < 40 * 20 && !g_transitionRunning; ++f) {
      Frame();
      maxCounter = std::max(maxCounter, g_back.completionCounter);
      sawItem = sawItem || g_board.FindEvent(SceneItem) != nullptr;
      for (const BoardEvent* e : g_board.events)
        sawClosingText = sawClosingText || (e->type == Text && e->slot == 9);
    }
    ASSERT_TRUE(g_transitionRunning);
    if (c.marker < 2) {
      EXPECT_EQ(g_back.completionCounter, -1);
      EXPECT_TRUE(sawClosingText);
      EXPECT_FALSE(sawItem);
      EXPECT_EQ(g_saveBlock[SaveSlot::SceneMarker], c.marker + 1);
    } else {
      EXPECT_EQ(maxCounter, 5);
      EXPECT_FALSE(sawClosingText);
      EXPECT_TRUE(sawItem);
    }
    if (c.level < 95) {
      EXPECT_EQ(g_transitionTarget, 5);
      if (c.marker == 2) {
        EXPECT_EQ(g_saveBlock[SaveSlot::SceneMarker], -1);
      }
      EXPECT_EQ(g_saveBlock[SaveSlot::Level], c.level);
    } else {
      // The game's last scene: the high score, the partial reset and the ending comic.
      EXPECT_EQ(g_transitionTarget, 8);
      EXPECT_EQ(g_transitionArg1, 1);
      EXPECT_EQ(g_saveBlock[SaveSlot::GameCompleted], 1);
      EXPECT_EQ(g_saveBlock[SaveSlot::Level], 0);
      EXPECT_EQ(g_saveBlock[SaveSlot::Score], 0);
      EXPECT_EQ(g_saveBlock[SaveSlot::SceneMarker], -1);
      bool entered = false;
      for (int r = 0; r < HighScoreRows(); ++r) entered = entered || g_highScores[r].score == 5000u + 96u;
      EXPECT_TRUE(entered);
    }
  }
}

}  // namespace

namespace {

// Whether a sprite draw was recorded at (x, y), and with which colour.
bool DrewAt(const platform::RecordingSprite& sprite, float x, float y, D3DCOLOR* colour = nullptr) {
  for (const platform::RecordedSpriteCall& c : sprite.Draws()) {
    if (c.hasPosition && c.position.x == x && c.position.y == y) {
      if (colour) *colour = c.color;
      return true;
    }
  }
  return false;
}

// Where piece `position` of slot k's composite lands when its slot is drawn at (x, y).
bool PieceAt(int slot, int position, float x, float y, float& px, float& py) {
  const Composite* c = g_back.bank.GetAnimationComposite(g_back.slotAnimation, slot);
  if (!c || position >= static_cast<int>(c->pieces.size())) return false;
  const SpritePiece* p = g_back.bank.GetPiece(c->pieces[static_cast<size_t>(position)]);
  if (!p) return false;
  px = x + static_cast<float>(p->dx);
  py = y + static_cast<float>(p->dy);
  return true;
}

}  // namespace

// The panel shows an incomplete slot's missing pieces and a complete slot's object; the carried
// object follows the mouse; the finale shows one more part of the great relic per step.
TEST_F(BuiltSceneTest, PanelCarriedObjectAndFinaleDrawing) {
  if (!hasContent_) GTEST_SKIP() << "no built content";
  g_saveBlock[SaveSlot::Level] = 24;
  g_saveBlock[SaveSlot::SceneMarker] = 2;
  ASSERT_EQ(0, g_back.SetState(CBack::SCENE, 21, 2));
  g_board.ClearEvents();
  g_back.panelTimer = 0;
  g_back.slotMasks[0] = 0x07;  // pieces 3 and 4 missing
  g_back.slotMasks[1] = 31;
  g_back.slotMasks[2] = 0x3F;
  g_back.slotMasks[3] = 0;
  g_back.slotGlows[1] = 1;
  g_back.completionCounter = 3;
  g_mouseX = 700;
  g_mouseY = 560;
  g_pSprite = sprite_;
  sprite_->Clear();
  g_back.Render(0.0f);
  float x = 0, y = 0;
  for (int b = 0; b < 5; ++b) {
    ASSERT_TRUE(PieceAt(0, b, 258, 48, x, y));
    EXPECT_EQ(DrewAt(*sprite_, x, y), b >= 3) << "piece " << b;
  }
  ASSERT_TRUE(PieceAt(1, 5, 353, 48, x, y));
  D3DCOLOR colour = 0;
  EXPECT_TRUE(DrewAt(*sprite_, x, y, &colour));
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  // Finale step 3: parts 4 and 5 of animation 10, not yet 6 and 7.
  EXPECT_TRUE(DrewAt(*sprite_, 180, 80));
  EXPECT_TRUE(DrewAt(*sprite_, 400, 80));
  EXPECT_FALSE(DrewAt(*sprite_, 180, 300));
  EXPECT_FALSE(DrewAt(*sprite_, 400, 300));

  // Carried: slot 1's object at the mouse, no longer in its slot.
  g_back.selectedSlot = 1;
  g_back.completionCounter = 5;
  sprite_->Clear();
  g_back.Render(0.0f);
  ASSERT_TRUE(PieceAt(1, 5, 700, 560, x, y));
  EXPECT_TRUE(DrewAt(*sprite_, x, y));
  ASSERT_TRUE(PieceAt(1, 5, 353, 48, x, y));
  EXPECT_FALSE(DrewAt(*sprite_, x, y));
  EXPECT_TRUE(DrewAt(*sprite_, 400, 300));
  // Not while a dimming window is open.
  g_interfaceManager.dimming = 1;
  sprite_->Clear();
  g_back.Render(0.0f);
  ASSERT_TRUE(PieceAt(1, 5, 700, 560, x, y));
  EXPECT_FALSE(DrewAt(*sprite_, x, y));
  g_interfaceManager.dimming = 0;
  g_pSprite = nullptr;
}

namespace {

D3DCOLOR Alpha255(float a) {
  return (static_cast<DWORD>(static_cast<int>(a * 255.0f)) << 24) | 0xFFFFFFu;
}

// The colours of the draws that could be decoration `d` of the edition's table in the scene of
// its bank `which`, as drawn last: its frame's first piece at its place (under its scale and
// rotation when it has them). Other pictures of the built content may share that picture and
// place, so a case is told by the count of such draws and their colours.
std::vector<D3DCOLOR> DecorationColours(const platform::RecordingSprite& sprite, const SceneDecoration& d,
                                        int which) {
  std::vector<D3DCOLOR> out;
  const Composite* c = g_back.bank.GetAnimationComposite(d.animations[which], d.frame);
  if (!c || c->pieces.empty()) return out;
  const SpritePiece* p = g_back.bank.GetPiece(c->pieces[0]);
  const ImageRect* image = p ? g_back.bank.GetImageRect(p->imageRect) : nullptr;
  if (!image) return out;
  D3DXMATRIX transform;
  D3DXMatrixIdentity(&transform);
  float x = d.x + static_cast<float>(p->dx), y = d.y + static_cast<float>(p->dy);
  if (d.transformed) {
    const D3DXVECTOR2 at(d.x, d.y);
    D3DXMatrixAffineTransformation2D(&transform, d.scale, nullptr, d.rotation, &at);
    x = static_cast<float>(p->dx);
    y = static_cast<float>(p->dy);
  }
  for (const platform::RecordedSpriteCall& call : sprite.Draws()) {
    if (call.hasPosition && call.position.x == x && call.position.y == y && call.transform == transform &&
        call.hasSrc && call.src.left == image->source.left && call.src.top == image->source.top &&
        call.src.right == image->source.right && call.src.bottom == image->source.bottom)
      out.push_back(call.color);
  }
  return out;
}

// Each decoration of the edition's table, in each of its scenes: always in full without fade
// groups; else in full after its scene marker, at its marker only once all its groups have begun
// and then at the least of their fades, and before its marker only when it shows in full once its
// first group has begun.
void CheckDecorations(platform::RecordingSprite& sprite) {
  const ChapterSceneTables& tables = *Roles().chapterTables;
  ASSERT_GT(tables.decorationCount, 0);
  struct Case {
    int markerStep;       // the scene marker less the decoration's
    float first, second;  // the fades of its first and second group
    bool fading;          // whether the case shows it at the fade (else in full)
    bool shown;
  };
  for (int i = 0; i < tables.decorationCount; ++i) {
    const SceneDecoration& d = tables.decorations[i];
    for (int which = 0; which < 2; ++which) {
      const int bank = d.banks[which];
      const bool opening = Edition().isGameB ? bank % 4 == 2 : bank % 4 == 0;
      SCOPED_TRACE(testing::Message() << "decoration " << i << " in bank " << bank);
      g_back.SetState(CBack::NONE, 0, 0);
      ASSERT_EQ(0, g_back.SetState(CBack::SCENE, bank, opening ? -1 : 0));
      const bool two = d.fadeGroupCount > 1;
      auto render = [&](int markerStep, float first, float second) {
        g_saveBlock[SaveSlot::SceneMarker] = d.fadeMarker + markerStep;
        std::fill(std::begin(g_back.groupFades), std::end(g_back.groupFades), 0.0f);
        if (d.fadeGroupCount > 0) g_back.groupFades[d.fadeGroups[0]] = first;
        if (two) g_back.groupFades[d.fadeGroups[1]] = second;
        g_pSprite = &sprite;
        sprite.Clear();
        g_back.Render(0.0f);
        g_pSprite = nullptr;
        return DecorationColours(sprite, d, which);
      };
      // In full after its marker: the draws with it.
      const std::vector<D3DCOLOR> full = render(1, 0, 0);
      ASSERT_FALSE(full.empty());
      EXPECT_NE(std::find(full.begin(), full.end(), 0xFFFFFFFFu), full.end());
      std::vector<Case> cases;
      if (d.fadeGroupCount == 0) {
        cases = {{-1, 0, 0, false, true}, {0, 0, 0, false, true}};
      } else {
        cases = {{0, 0, 0, false, false},
                 {0, 0.5f, 0.5f, true, true},
                 {0, 0.5f, two ? 0.0f : 0.5f, true, !two},
                 {-1, 0, 0, false, false},
                 {-1, 0.5f, 0, false, d.fullBefore}};
        if (two) cases.push_back({0, 0.25f, 0.75f, true, true});
      }
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "marker step " << c.markerStep << ", fades " << c.first << ", " << c.second);
        const std::vector<D3DCOLOR> drawn = render(c.markerStep, c.first, c.second);
        EXPECT_EQ(drawn.size(), c.shown ? full.size() : full.size() - 1);
        if (c.shown && c.fading) {
          const D3DCOLOR faded = Alpha255(std::min(c.first, two ? c.second : c.first));
          EXPECT_NE(std::find(drawn.begin(), drawn.end(), faded), drawn.end());
        }
      }
    }
  }
}

}  // namespace

TEST_F(BuiltSceneTest, DecorationsFollowTheirMarkerAndGroupFades) {
  if (!hasContent_) GTEST_SKIP() << "no built content";
  CheckDecorations(*sprite_);
}

namespace {

class BuiltSceneBTest : public BuiltSceneTest {
 protected:
  void SetUp() override {
    SetEdition(kOltavaEdition);
    BuiltSceneTest::SetUp();
  }
  void TearDown() override {
    BuiltSceneTest::TearDown();
    SetEdition(kBrakmereEdition);
  }
};

TEST_F(BuiltSceneBTest, DecorationsFollowTheirMarkerAndGroupFades) {
  if (!hasContent_) GTEST_SKIP() << "no built content";
  CheckDecorations(*sprite_);
}

// Every scene of game B's built content starts with empty slots, is solved by clicks and left:
// the closing text, or at a chapter's last scene the reward, then the map or the ending.
TEST_F(BuiltSceneBTest, EveryChapterSceneIsSolvedAndLeft) {
  if (!hasContent_) GTEST_SKIP() << "no built content";
  struct Case {
    int level, marker, bank, variant;
  };
  std::vector<Case> cases;
  for (int c = 1; c <= 4; ++c) {
    cases.push_back({24 * (c - 1), -1, 4 * c + 2, -1});
    cases.push_back({24 * (c - 1) + 12, 0, 4 * c + 3, 0});
    cases.push_back({24 * (c - 1) + 12, 1, 4 * c + 3, 1});
    cases.push_back({24 * c - 1, 2, 4 * c + 3, 2});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " marker " + std::to_string(c.marker));
    std::fill(std::begin(g_saveBlock), std::end(g_saveBlock), 0);
    for (int slot = SaveSlot::HintShown; slot <= SaveSlot::DialogueShownLast; ++slot) g_saveBlock[slot] = 1;
    g_saveBlock[SaveSlot::Level] = c.level;
    g_saveBlock[SaveSlot::SceneMarker] = c.marker;
    g_saveBlock[SaveSlot::Score] = 5000 + c.level;
    ResetTransitionGlobals();
    g_back.SetState(CBack::NONE, 0, 0);
    ASSERT_EQ(0, g_back.SetState(CBack::SCENE, c.bank, c.variant));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(g_back.slotMasks[k], 0);
    RunFor(1.0f);
    ASSERT_TRUE(Solve());
    bool sawItem = false, sawClosingText = false;
    for (int f = 0; f < 40 * 20 && !g_transitionRunning; ++f) {
      Frame();
      EXPECT_LE(g_back.completionCounter, 1);
      sawItem = sawItem || g_board.FindEvent(EventTypes().sceneItem) != nullptr;
      for (const BoardEvent* e : g_board.events)
        sawClosingText = sawClosingText || (e->type == Text && e->slot == 9);
    }
    ASSERT_TRUE(g_transitionRunning);
    EXPECT_EQ(sawClosingText, c.marker < 2);
    EXPECT_EQ(sawItem, c.marker == 2);
    EXPECT_EQ(g_saveBlock[SaveSlot::SceneMarker], c.marker == 2 ? -1 : c.marker + 1);
    EXPECT_EQ(g_transitionTarget, c.level < 95 ? 5 : 8);
  }
}

}  // namespace
