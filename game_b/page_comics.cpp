// Game B's comics: pages of panels cut from full-screen pictures. Each page fades its new panel
// and caption in over a second, keeping the earlier panels of the picture; a click turns the page
// once it has faded in. The intro's pages 3 and 9 fade everything out and turn by themselves, and
// the picture changes after them; the intro ends at page 14 and the ending at page 4.
#include "engine/bitmap_font.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/log.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/transitions.h"
#include "platform/d3dx9.h"
#include "platform/d3dx9sprite.h"
#include "scenes/back.h"

namespace {

constexpr int kIntroPictures[3] = {44, 45, 46};
constexpr int kEndingPicture = 47;
constexpr int kIntroLastPage = 14;
constexpr int kEndingLastPage = 4;
// The intro's pages that fade out and turn by themselves, and the pages that are never shown:
// reaching one loads the next picture and turns on at once.
constexpr int kSelfTurningPages[2] = {3, 9};
constexpr int kPictureChangePages[2] = {4, 10};
// The chapter scene that opens the first chapter after the intro.
constexpr int kOpeningSceneBank = 6;
constexpr int kFrameAnimation = 5;  // the caption's frame in the interface bank
constexpr int kPromptString = 44;   // "click to go on", under the intro's pages

constexpr const char* kNoDeviceIntro =
    "CBack::Could not load comics1 texture!(Device is NULL)  Could not change state to COMICS\n";
constexpr const char* kNoDeviceEnding =
    "CBack::Could not load comics4 texture!(Device is NULL)  Could not change state to COMICS_ENDING\n";
constexpr const char* kFailIntro =
    "CBack::Could not load COMICS_INTRO texture! Could not change state to COMICS\n";
constexpr const char* kFailEnding =
    "CBack::Could not load COMICS_ENDING texture! Could not change state to COMICS\n";

struct PagePanel {
  RECT source;
  int x, y;
};
// The intro's panels: three of picture 44, four of 45, three of 46; the ending's four of 47.
constexpr PagePanel kIntroPanels[10] = {
    {{11, 1, 781, 241}, 11, 1},       {{19, 250, 421, 588}, 19, 243}, {{424, 244, 782, 586}, 424, 244},
    {{8, 3, 261, 286}, 8, 3},         {{257, 3, 796, 285}, 257, 3},   {{16, 285, 489, 588}, 16, 285},
    {{489, 288, 792, 588}, 489, 288}, {{17, 15, 307, 557}, 17, 15},   {{314, 13, 610, 214}, 314, 13},
    {{316, 217, 796, 563}, 316, 217},
};
constexpr PagePanel kEndingPanels[4] = {
    {{16, 5, 404, 293}, 16, 5},
    {{404, 3, 787, 367}, 404, 3},
    {{19, 293, 400, 582}, 19, 293},
    {{403, 366, 788, 583}, 403, 366},
};

// Captions 195 to 208: where each is framed (x, y, width).
constexpr int kFirstCaption = 195;
constexpr int kCaptionPlaces[14][3] = {
    {150, 250, 500}, {430, 253, 340}, {350, 40, 400},  {265, 15, 400},  {200, 300, 500},
    {495, 300, 295}, {400, 75, 390},  {320, 20, 450},  {320, 230, 450}, {415, 35, 350},
    {410, 20, 350},  {25, 300, 375},  {410, 280, 380}, {410, 95, 380},
};

// How a page shows its panels: the earlier ones white and the last fading in, all fading out,
// or all white.
enum class PanelMode { kLastIn, kAllOut, kAllWhite };

struct PageDef {
  int firstPanel, panelCount;
  PanelMode mode;
  int outCaption;  // the previous page's caption fading out, -1 none
  int inCaption;   // the page's caption fading in (or shown in full on a last page), -1 none
};

constexpr PageDef kIntroPages[15] = {
    {0, 1, PanelMode::kLastIn, -1, 195},   {0, 2, PanelMode::kLastIn, 195, 196},
    {0, 3, PanelMode::kLastIn, 196, 197},  {0, 3, PanelMode::kAllOut, 197, -1},
    {0, 0, PanelMode::kAllOut, -1, -1},    {3, 1, PanelMode::kLastIn, -1, 198},
    {3, 2, PanelMode::kLastIn, 198, 199},  {3, 3, PanelMode::kLastIn, 199, 200},
    {3, 4, PanelMode::kLastIn, 200, 201},  {3, 4, PanelMode::kAllOut, 201, -1},
    {0, 0, PanelMode::kAllOut, -1, -1},    {7, 1, PanelMode::kLastIn, -1, 202},
    {7, 2, PanelMode::kLastIn, 202, 203},  {7, 3, PanelMode::kLastIn, 203, 204},
    {7, 3, PanelMode::kAllWhite, -1, 204},
};
constexpr PageDef kEndingPages[5] = {
    {0, 1, PanelMode::kLastIn, -1, 205},   {0, 2, PanelMode::kLastIn, 205, 206},
    {0, 3, PanelMode::kLastIn, 206, 207},  {0, 4, PanelMode::kLastIn, 207, 208},
    {0, 4, PanelMode::kAllWhite, -1, 208},
};

DWORD WhiteWithAlpha(float alpha) {
  return (static_cast<DWORD>(static_cast<int>(alpha * 255.0f)) << 24) | 0xFFFFFFu;
}

void DrawCaption(int stringId, float alpha) {
  const int index = stringId - kFirstCaption;
  if (index < 0 || index >= 14) return;
  const int* place = kCaptionPlaces[index];
  g_interfaceManager.DrawFrame(kFrameAnimation, place[0], place[1], place[2], -1, stringId, alpha);
}

}  // namespace

int CBack::EnterPageComic(bool ending) {
  stepTimer2 = 0.95f;
  step = 0;
  pageComicEnding = ending ? 1 : 0;
  comicEnded = 0;
  // Whatever stops the comic from starting, the player leaves the comics screen through the
  // comic's end actions at the next update rather than stay on an empty screen.
  const int result =
      EnterPicture(ending ? kEndingPicture : kIntroPictures[0], ending ? kNoDeviceEnding : kNoDeviceIntro,
                   ending ? kFailEnding : kFailIntro);
  if (result != 0) comicEndPending = 1;
  return result;
}

HRESULT CBack::LoadPagePicture(int entry) {
  ReleasePicture();
  return EnterPicture(entry, kNoDeviceIntro, kFailIntro);
}

void CBack::UpdatePageComic(float dt) {
  stepTimer2 += dt;
  if (stepTimer2 < 1.0f) return;
  stepTimer2 = 1.0f;
  const bool pressed = g_leftButton == 1 || g_rightButton == 1;
  if (state == COMICS_ENDING) {
    if (step >= kEndingLastPage || !pressed) return;
    ++step;
    stepTimer2 = 0;
    if (step >= kEndingLastPage) EndPageComic();
    return;
  }
  // The intro stays on its last page while the transition runs.
  if (step >= kIntroLastPage) return;
  if (!pressed && step != kSelfTurningPages[0] && step != kSelfTurningPages[1]) return;
  ++step;
  stepTimer2 = 0;
  for (int p = 0; p < 2; ++p) {
    if (step != kPictureChangePages[p]) continue;
    // A picture that fails is logged; the pages go on showing their captions alone.
    ++step;
    LoadPagePicture(kIntroPictures[p + 1]);
  }
  if (step >= kIntroLastPage) EndPageComic();
}

void CBack::EndPageComic() {
  // The end actions save and begin a transition: once per comic.
  if (comicEnded) return;
  comicEnded = 1;
  if (pageComicEnding) {
    BeginTransition(7, 1, 0, kTransitionPage);
    return;
  }
  g_saveBlock[SaveSlot::IntroComicSeen] = 1;
  SaveProgress();
  if (g_saveBlock[SaveSlot::SceneMarker] == -1) {
    BeginTransition(6, kOpeningSceneBank, -1, kTransitionPage);
  } else {
    BeginTransition(5, 1, 0, kTransitionPage);
  }
}

void CBack::RenderPageComic() {
  const bool ending = state == COMICS_ENDING;
  const int last = ending ? kEndingLastPage : kIntroLastPage;
  if (step < 0 || step > last) return;
  const PageDef& page = ending ? kEndingPages[step] : kIntroPages[step];
  const PagePanel* panels = ending ? kEndingPanels : kIntroPanels;
  const float t = stepTimer2;
  for (int i = 0; i < page.panelCount; ++i) {
    const PagePanel& panel = panels[page.firstPanel + i];
    DWORD colour = 0xFFFFFFFFu;
    if (page.mode == PanelMode::kAllOut) {
      colour = WhiteWithAlpha(1.0f - t);
    } else if (page.mode == PanelMode::kLastIn && i == page.panelCount - 1) {
      colour = WhiteWithAlpha(t);
    }
    DrawPicture(panel.source, static_cast<float>(panel.x), static_cast<float>(panel.y), colour);
  }
  if (page.outCaption >= 0) DrawCaption(page.outCaption, 1.0f - t);
  if (page.inCaption >= 0) DrawCaption(page.inCaption, page.mode == PanelMode::kAllWhite ? 1.0f : t);

  // Under the intro's pages, once a page has faded in: the prompt to go on, blinking.
  if (!ending && t >= 1.0f) {
    CBitmapFont& font = g_fonts[3];
    font.DrawString(401, 593, kPromptString, 0xFF000000u, 0x12, nullptr);
    font.DrawString(399, 593, kPromptString, 0xFF000000u, 0x12, nullptr);
    font.DrawString(400, 595, kPromptString, g_tick1sClock >= 0.75f ? 0xFFAAAAFFu : 0xFFFFFFFFu, 0x12,
                    nullptr);
  }
}
