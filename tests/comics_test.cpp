// The comics: colour bytes and the caption's fades, the keyframe tracks, game A's two track tables
// and the slide machine of the background object.
#include <set>
#include <utility>

#include "back_fixture.h"
#include "engine/bitmap_font.h"
#include "engine/edition_roles.h"
#include "engine/string_table.h"

namespace {

TEST(ComicColourTest, ChannelBytesRoundAndClamp) {
  struct Case {
    float value;
    std::uint32_t byte;
  };
  const Case cases[] = {{1.0f, 255}, {1.5f, 255},   {0.5f, 128}, {0.0f, 0},
                        {-0.2f, 0},  {0.999f, 255}, {0.002f, 1}, {0.25f, 64}};
  for (const Case& c : cases) EXPECT_EQ(ComicColourByte(c.value), c.byte) << c.value;
  const float rgba[4] = {1.0f, 0.5f, 0.0f, 0.25f};
  EXPECT_EQ(ComicColour(rgba), 0x40FF8000u);
}

TEST(ComicColourTest, CaptionFadesInAndOutWithinItsDuration) {
  CComic comic;
  comic.SetCaption(216, 0xFFFFFFFFu, 8.0f);
  EXPECT_EQ(comic.captionString, 216);
  EXPECT_FLOAT_EQ(comic.captionColour[3], 1.0f);
  struct Case {
    float clock, alpha;
  };
  const Case cases[] = {{0.0f, 0.0f}, {0.25f, 0.5f}, {4.0f, 1.0f}, {7.75f, 0.5f}, {8.0f, 0.0f}, {9.0f, 0.0f}};
  for (const Case& c : cases) {
    comic.captionClock = c.clock;
    EXPECT_NEAR(comic.CaptionAlpha(), c.alpha, 1e-5f) << c.clock;
  }
  // A caption shorter than a second: the fade-out rule wins.
  comic.SetCaption(1, 0xFFFFFFFFu, 0.6f);
  comic.captionClock = 0.3f;
  EXPECT_NEAR(comic.CaptionAlpha(), 0.6f, 1e-5f);
}

TEST(ComicTrackTest, SetTrackTurnsBytesIntoChannelsAndResetKeepsTheTimes) {
  CComic comic;
  comic.SetTrack(19, 3, 1, 9.5f, 10.0f, 50, 100, 60, 110, 10, 20, 0.5f, -0.5f, 0x00FFFFFFu, 0x80402010u);
  const CComicTrack& t = comic.tracks[19];
  EXPECT_EQ(t.animation, 3);
  EXPECT_EQ(t.frame, 1);
  EXPECT_FLOAT_EQ(t.colour0[0], 1.0f);
  EXPECT_FLOAT_EQ(t.colour0[3], 0.0f);
  EXPECT_NEAR(t.colour1[0], 0x40 / 255.0f, 1e-6f);
  EXPECT_NEAR(t.colour1[1], 0x20 / 255.0f, 1e-6f);
  EXPECT_NEAR(t.colour1[2], 0x10 / 255.0f, 1e-6f);
  EXPECT_NEAR(t.colour1[3], 0x80 / 255.0f, 1e-6f);
  comic.SetTrack(20, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0);  // no such track: ignored
  comic.SetTrack(-1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0);

  comic.ResetTracks();
  EXPECT_EQ(t.frame, -1);
  EXPECT_EQ(t.animation, 0);
  EXPECT_FLOAT_EQ(t.scale1, 1.0f);
  EXPECT_FLOAT_EQ(t.colour0[3], 1.0f);
  EXPECT_FLOAT_EQ(t.t0, 9.5f);  // the times stay
  EXPECT_FLOAT_EQ(t.t1, 10.0f);
}

TEST(ComicTablesTest, GameATracksAreSound) {
  const ComicTables& tables = kBrakmereComicTables;
  struct Expect {
    const ComicTable* table;
    int rows, slides, firstCaption;
    int banks[4];
  };
  const Expect expects[] = {{&tables.intro, 45, 11, 208, {3, 5, 7, 9}},
                            {&tables.ending, 44, 12, 219, {11, 13, 15, 17}}};
  for (const Expect& e : expects) {
    const ComicTable& t = *e.table;
    EXPECT_EQ(t.rowCount, e.rows);
    ASSERT_EQ(t.slideCount, e.slides);
    std::set<std::pair<int, int>> seen;
    std::set<int> slidesWithTracks;
    for (int i = 0; i < t.rowCount; ++i) {
      const ComicTrackRow& r = t.rows[i];
      SCOPED_TRACE(testing::Message() << "slide " << r.slide << " track " << r.track);
      EXPECT_LT(r.t0, r.t1);
      EXPECT_GE(r.t0, 0.0f);
      EXPECT_GE(r.animation, 0);
      EXPECT_LE(r.animation, 3);
      EXPECT_GE(r.frame, 0);
      EXPECT_GE(r.track, 0);
      EXPECT_LT(r.track, kComicTracks);
      EXPECT_GE(r.slide, 0);
      EXPECT_LT(r.slide, t.slideCount);
      EXPECT_GT(r.scale0, 0.0f);
      EXPECT_TRUE(seen.insert({r.slide, r.track}).second) << "track set twice";
      slidesWithTracks.insert(r.slide);
    }
    EXPECT_EQ(static_cast<int>(slidesWithTracks.size()), t.slideCount);
    for (int k = 0; k < t.slideCount; ++k) {
      EXPECT_EQ(t.slides[k].captionString, e.firstCaption + k);
      EXPECT_EQ(t.slides[k].bank, e.banks[k / 3]) << k;
      // Every bank a slide uses has its own failure line.
      EXPECT_NE(
          std::string(ComicBankFailMessage(t, t.slides[k].bank)).find("Could not change state to COMICS"),
          std::string::npos);
    }
  }
  EXPECT_FLOAT_EQ(tables.intro.slides[8].captionSeconds, 8.0f);
  EXPECT_FLOAT_EQ(tables.intro.slides[7].captionSeconds, 10.0f);
  EXPECT_STREQ(ComicBankFailMessage(tables.ending, 17),
               "CBack::Could not load END3 texture! Could not change state to COMICS\n");
  EXPECT_STREQ(ComicBankFailMessage(tables.intro, 3),
               "CBack::Could not load SLIDE1 texture! Could not change state to COMICS\n");
}

// ---------------------------------------------------------------------------------------------
// The slide machine over the built comic banks.

class ComicTest : public BackTest {
 protected:
  // Runs the comic until its end actions begin a transition; the comic's running time, or -1.
  float RunToEnd(float limit) {
    float t = 0;
    while (!g_transitionRunning && t < limit) {
      g_back.Update(0.04f, t);
      t += 0.04f;
    }
    return g_transitionRunning ? t : -1.0f;
  }
};

TEST_F(ComicTest, IntroStartsWithItsMaskFirstBankAndCaption) {
  ASSERT_EQ(g_back.SetState(CBack::COMICS, 0, 0), 0);
  EXPECT_EQ(g_back.state, CBack::COMICS);
  EXPECT_NE(g_back.picture, nullptr);
  EXPECT_EQ(g_back.comic.bank.Group(), 3);
  EXPECT_EQ(g_back.comic.slide, 0);
  EXPECT_EQ(g_back.comic.captionString, 208);
  EXPECT_EQ(g_back.comic.tracks[5].animation, 3);
  EXPECT_EQ(g_back.comic.tracks[6].frame, -1);

  // Drawing: the tracks whose window holds the clock, the four bands and six ornaments of the
  // mask, and the caption.
  g_back.comic.slideClock = 1.0f;
  device_->ClearRecord();
  sprite_.Clear();
  g_back.Render(0.0f);
  int bands = 0;
  for (const auto& d : device_->draws) {
    if (d.fvf != (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1) || d.method != "DrawPrimitiveUP") continue;
    ++bands;
    EXPECT_EQ(d.texture0, g_back.picture);
    EXPECT_NEAR(d.FloatAt(0, 24), 0.771f, 1e-6f);
  }
  EXPECT_EQ(bands, 4);
  int ornaments = 0;
  for (const auto& d : sprite_.Draws()) ornaments += d.texture == g_back.picture;
  EXPECT_EQ(ornaments, 6);
}

TEST_F(ComicTest, TracksDrawOnlyWithinTheirWindowInTheirColour) {
  ASSERT_EQ(g_back.SetState(CBack::COMICS, 0, 0), 0);
  CComic& comic = g_back.comic;
  comic.ResetTracks();
  comic.SetTrack(0, 3, 0, 2.0f, 4.0f, 50, 100, 150, 100, 10, 20, 0, 0, 0x00FFFFFFu, 0xFFFFFFFFu);
  comic.slideClock = 1.9f;
  sprite_.Clear();
  comic.DrawTracks(0.0f);
  EXPECT_TRUE(sprite_.Draws().empty());

  comic.slideClock = 3.0f;
  comic.DrawTracks(0.0f);
  const auto draws = sprite_.Draws();
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws[0].color, 0x80FFFFFFu);  // half-way: alpha 0.5 gives 128
  EXPECT_NEAR(draws[0].transform._11, 15.0f, 1e-4f);
  EXPECT_NEAR(draws[0].transform._41, 100.0f, 1e-3f);
  EXPECT_FLOAT_EQ(sprite_.transform._11, 1.0f);  // identity again afterwards
}

TEST_F(ComicTest, ClicksHurryASlideOnlyInsideTheirWindow) {
  ASSERT_EQ(g_back.SetState(CBack::COMICS, 0, 0), 0);
  CComic& comic = g_back.comic;
  g_leftButton = 1;
  comic.slideClock = 0.3f;
  g_back.Update(0.04f, 0.0f);
  EXPECT_NEAR(comic.slideClock, 0.34f, 1e-5f);
  comic.slideClock = 5.0f;
  g_back.Update(0.04f, 0.0f);
  EXPECT_FLOAT_EQ(comic.slideClock, 9.49f);
  comic.slideClock = 9.6f;
  g_back.Update(0.04f, 0.0f);
  EXPECT_NEAR(comic.slideClock, 9.64f, 1e-5f);
  // A held button is not a click.
  g_leftButton = 2;
  comic.slideClock = 5.0f;
  g_back.Update(0.04f, 0.0f);
  EXPECT_NEAR(comic.slideClock, 5.04f, 1e-5f);
  EXPECT_EQ(comic.slide, 0);
}

TEST_F(ComicTest, IntroRunsElevenSlidesSwitchingBanksThenOpensTheFirstScene) {
  ASSERT_EQ(g_back.SetState(CBack::COMICS, 0, 0), 0);
  CComic& comic = g_back.comic;
  const int expectedBanks[11] = {3, 3, 3, 5, 5, 5, 7, 7, 7, 9, 9};
  float t = 0;
  int lastSlide = 0;
  while (!g_transitionRunning && t < 130.0f) {
    g_back.Update(0.04f, t);
    t += 0.04f;
    if (comic.slide != lastSlide) {
      lastSlide = comic.slide;
      EXPECT_EQ(comic.bank.Group(), expectedBanks[comic.slide]) << comic.slide;
      EXPECT_EQ(comic.captionString, 208 + comic.slide);
      EXPECT_FLOAT_EQ(comic.slideClock, 0.0f);
    }
  }
  ASSERT_TRUE(g_transitionRunning);
  EXPECT_EQ(comic.slide, 10);
  EXPECT_GT(t, 110.0f);
  EXPECT_LT(t, 110.6f);
  EXPECT_EQ(g_transitionTarget, 6);
  EXPECT_EQ(g_transitionArg1, 20);
  EXPECT_EQ(g_transitionArg2, -1);
  EXPECT_EQ(g_saveBlock[SaveSlot::IntroComicSeen], 1);

  // The end actions run once even while the comic runs on.
  ResetTransitionGlobals();
  g_back.Update(0.04f, t);
  EXPECT_FALSE(g_transitionRunning);
}

TEST_F(ComicTest, IntroGoesToTheMapWhenTheOpeningSceneWasPlayed) {
  g_saveBlock[SaveSlot::SceneMarker] = 0;
  ASSERT_EQ(g_back.SetState(CBack::COMICS, 0, 0), 0);
  g_back.comic.slide = 10;
  g_back.comic.slideClock = 9.99f;
  g_back.Update(0.04f, 0.0f);
  ASSERT_TRUE(g_transitionRunning);
  EXPECT_EQ(g_transitionTarget, 5);
  EXPECT_EQ(g_transitionArg1, 1);
}

TEST_F(ComicTest, EndingRunsTwelveSlidesThenTheCredits) {
  ASSERT_EQ(g_back.SetState(CBack::COMICS_ENDING, 0, 0), 0);
  EXPECT_EQ(g_back.comic.bank.Group(), 11);
  EXPECT_EQ(g_back.comic.captionString, 219);
  const float t = RunToEnd(140.0f);
  EXPECT_GT(t, 120.0f);
  EXPECT_LT(t, 120.6f);
  EXPECT_EQ(g_back.comic.bank.Group(), 17);
  EXPECT_EQ(g_transitionTarget, 7);
  EXPECT_EQ(g_transitionArg1, 1);
  EXPECT_EQ(g_saveBlock[SaveSlot::IntroComicSeen], 0);
}

// The caption as the player sees it, with the comic run by its own update in frames of 1/16 s
// (exact in floats): each slide's caption fades in over its first half second, stays, and fades out
// over the last half second of its duration.
class ComicCaptionTest : public ComicTest {
 protected:
  void SetUp() override {
    ComicTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(LoadStringTable());
    const int(&font)[2] = Roles().loading.fonts[1];  // font 1, the second loaded
    g_fonts[1].OnCreateDevice(device_);
    ASSERT_EQ(g_fonts[1].Load(font[0], font[1], nullptr), 0);
  }
  void TearDown() override {
    g_fonts[1].OnDestroyDevice();
    g_fonts[1].OnCreateDevice(nullptr);
    FreeStringTable();
    ComicTest::TearDown();
  }
  // Draws a frame; the alpha byte of the caption's glyphs (all alike), -1 when none is drawn.
  int DrawnCaptionAlpha() {
    sprite_.Clear();
    g_back.Render(0.0f);
    int alpha = -1;
    for (const auto& d : sprite_.Draws()) {
      if (d.texture != g_fonts[1].Texture()) continue;
      EXPECT_EQ(d.color & 0xFFFFFF, 0xFFFFFFu);
      const int a = static_cast<int>(d.color >> 24);
      if (alpha >= 0) {
        EXPECT_EQ(a, alpha);
      }
      alpha = a;
    }
    return alpha;
  }
};

TEST_F(ComicCaptionTest, CaptionFadesInAndOutAsTheSlidesRun) {
  ASSERT_EQ(g_back.SetState(CBack::COMICS, 0, 0), 0);
  ASSERT_NE(g_fonts[1].Texture(), nullptr);
  constexpr float kFrame = 1.0f / 16;
  // The 161st frame takes a slide's clock above 10 s: that frame starts the next slide, whose clocks
  // begin again at 0.
  constexpr int kSlideFrames = 161;
  struct Case {
    int slide, frame;  // frames into the slide's caption
    int alpha;
  };
  const Case cases[] = {
      {0, 1, 32},
      {0, 4, 128},
      {0, 7, 223},
      {0, 8, 255},
      {0, 80, 255},
      {0, 156, 128},
      {0, 160, 0},
      {1, 0, 0},
      {1, 1, 32},
      {1, 8, 255},
      // Slide 8's caption lasts 8 s and is gone for the rest of the slide.
      {8, 4, 128},
      {8, 124, 128},
      {8, 128, 0},
      {8, 144, 0},
      {9, 8, 255},
  };
  int slide = 0, frame = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slide " << c.slide << ", frame " << c.frame);
    while (slide < c.slide || frame < c.frame) {
      g_back.Update(kFrame, 0.0f);
      if (++frame == kSlideFrames) {
        ++slide;
        frame = 0;
      }
    }
    ASSERT_EQ(g_back.comic.slide, c.slide);
    EXPECT_EQ(g_back.comic.captionString, 208 + c.slide);
    EXPECT_EQ(g_back.comic.captionClock, c.frame * kFrame);
    EXPECT_EQ(DrawnCaptionAlpha(), c.alpha);
  }
}

// A comic of two slides whose banks are `first` and `second`.
struct TwoSlideComic {
  TwoSlideComic(int first, int second) {
    slides[0] = {first, 208, 10.0f};
    slides[1] = {second, 209, 10.0f};
    rows[0] = {0, 0, 0, 0, 0.0f, 10.0f, 400, 300, 400, 300, 1, 1, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
    rows[1] = {1, 0, 0, 0, 0.0f, 10.0f, 400, 300, 400, 300, 1, 1, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
    failBanks[0] = first;
    failBanks[1] = second;
    tables.intro = {slides, 2, rows, 2, failBanks, messages, 2};
    tables.ending = tables.intro;
  }
  ComicSlide slides[2];
  ComicTrackRow rows[2];
  int failBanks[2];
  const char* messages[2] = {"first bank failed\n", "second bank failed\n"};
  ComicTables tables;
};

TEST_F(ComicTest, BankFailingMidwayEndsTheComicAsSeen) {
  TwoSlideComic broken(3, 9999);
  SetComicTables(&broken.tables);
  ASSERT_EQ(g_back.SetState(CBack::COMICS, 0, 0), 0);
  const float t = RunToEnd(30.0f);
  EXPECT_GT(t, 10.0f);
  EXPECT_LT(t, 10.1f);
  EXPECT_EQ(g_saveBlock[SaveSlot::IntroComicSeen], 1);
  EXPECT_EQ(g_transitionTarget, 6);
  EXPECT_NE(LogText().find("second bank failed"), std::string::npos);
  EXPECT_EQ(g_back.picture, nullptr);
  for (const CComicTrack& track : g_back.comic.tracks) EXPECT_EQ(track.frame, -1);
  ResetTransitionGlobals();
  RunToEnd(5.0f);
  EXPECT_FALSE(g_transitionRunning);
}

TEST_F(ComicTest, ComicThatCannotStartLeavesThroughItsEndActionsOnce) {
  TwoSlideComic broken(9999, 3);
  SetComicTables(&broken.tables);
  EXPECT_EQ(g_back.SetState(CBack::COMICS, 0, 0), 1);
  EXPECT_EQ(g_back.state, CBack::NONE);
  EXPECT_EQ(g_back.picture, nullptr);
  EXPECT_NE(LogText().find("first bank failed"), std::string::npos);
  EXPECT_TRUE(g_back.ComicEndPending());
  EXPECT_FALSE(g_transitionRunning);  // not from inside the screen change

  g_back.Update(0.04f, 0.0f);
  ASSERT_TRUE(g_transitionRunning);
  EXPECT_EQ(g_transitionTarget, 6);
  EXPECT_EQ(g_saveBlock[SaveSlot::IntroComicSeen], 1);
  ResetTransitionGlobals();
  g_back.Update(0.04f, 0.0f);
  EXPECT_FALSE(g_transitionRunning);

  // The mask missing (no Resources) also ends the comic; the same call tries again later.
  std::filesystem::remove(root_ / "Resources");
  std::filesystem::create_directories(root_ / "Resources");
  SetComicTables(&kBrakmereComicTables);
  EXPECT_EQ(g_back.SetState(CBack::COMICS_ENDING, 0, 0), 1);
  EXPECT_NE(LogText().find("CBack::Could not load COMICS MASK texture! Could not change state to COMICS"),
            std::string::npos);
  g_back.Update(0.04f, 0.0f);
  ASSERT_TRUE(g_transitionRunning);
  EXPECT_EQ(g_transitionTarget, 7);
}

}  // namespace

namespace {

// Every frame the two comics' tracks name is in the built bank of its slide, and the mask is the
// 512x512 picture the bands and ornaments cut.
TEST_F(ComicTest, BuiltBanksHoldEveryTrackFrame) {
  const ComicTables& tables = kBrakmereComicTables;
  for (const ComicTable* table : {&tables.intro, &tables.ending}) {
    for (int i = 0; i < table->rowCount; ++i) {
      const ComicTrackRow& r = table->rows[i];
      const int bank = table->slides[r.slide].bank;
      if (g_back.comic.bank.Group() != bank || !g_back.comic.bank.IsLoaded()) {
        ASSERT_EQ(g_back.comic.bank.Load(bank), 0) << bank;
      }
      EXPECT_NE(g_back.comic.bank.GetAnimationComposite(r.animation, r.frame), nullptr)
          << "bank " << bank << " animation " << r.animation << " frame " << r.frame;
    }
  }
  ASSERT_EQ(g_back.SetState(CBack::COMICS, 0, 0), 0);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(g_back.picture->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 512u);
  EXPECT_EQ(desc.Height, 512u);
}

}  // namespace
