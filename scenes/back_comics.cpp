// The background object's comic states: starting a comic, the slide machine and drawing the
// slides under the comic mask.
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/log.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/transitions.h"
#include "platform/d3dx9.h"
#include "platform/d3dx9sprite.h"
#include "scenes/back.h"

namespace {

constexpr int kComicMaskEntry = 1;
constexpr float kSlideSeconds = 10.0f;
// A click between these slide-clock values hurries the slide to its fade into white.
constexpr float kClickOpens = 0.5f;
constexpr float kClickJump = 9.49f;
// The chapter scene that opens the first chapter after the intro.
constexpr int kOpeningSceneBank = 20;

struct MaskVertex {
  float x, y, z, rhw;
  DWORD colour;
  float u, v;
};
constexpr DWORD kMaskFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The mask's four bands over the screen edges, and the six ornaments: source rectangle of the
// mask and screen position.
constexpr float kBands[4][4] = {
    {0, 0, 800, 130},
    {0, 470, 800, 600},
    {0, 0, 65, 600},
    {735, 0, 800, 600},
};
struct Ornament {
  RECT source;
  float x, y;
};
constexpr Ornament kOrnaments[6] = {
    {{3, 3, 91, 363}, 60, 121},      {{104, 2, 193, 361}, 650, 120},   {{212, 1, 398, 141}, 30, 100},
    {{209, 145, 401, 296}, 30, 360}, {{135, 367, 313, 507}, 590, 100}, {{316, 371, 506, 510}, 590, 360},
};

}  // namespace

int CBack::EnterComic(bool ending) {
  const ComicTables* tables = GetComicTables();
  comicTable = tables ? (ending ? &tables->ending : &tables->intro) : nullptr;
  comicEnded = 0;
  step = 0;
  stepTimer2 = 0;

  // Whatever stops the comic from starting, the player leaves the comics screen through the
  // comic's end actions at the next update rather than stay on an empty screen.
  if (!comicTable || comicTable->slideCount <= 0) {
    LogText("CBack::Could not load COMICS MASK texture! Could not change state to COMICS\n");
    comicEndPending = 1;
    return 1;
  }
  const int entered = EnterPicture(
      kComicMaskEntry, "CBack::Could not load COMICS MASK texture! Could not change state to COMICS\n",
      "CBack::Could not load COMICS MASK texture! Could not change state to COMICS\n");
  if (entered != 0) {
    comicEndPending = 1;
    return 1;
  }
  comic.UnloadBank();
  comic.slideClock = 0;
  comic.slide = 0;
  SetComicSlide(comic, *comicTable, 0);
  const int firstBank = comicTable->slides[0].bank;
  if (comic.bank.Load(firstBank) != 0) {
    comic.ResetTracks();
    ReleasePicture();
    LogText(ComicBankFailMessage(*comicTable, firstBank));
    comicEndPending = 1;
    return 1;
  }
  return 0;
}

void CBack::UpdateComic(float dt) {
  if (!comicTable) return;
  comic.slideClock += dt;
  if (g_leftButton == 1 && comic.slideClock > kClickOpens && comic.slideClock < kClickJump) {
    comic.slideClock = kClickJump;
  }
  comic.captionClock += dt;
  if (comic.slideClock <= kSlideSeconds) return;

  const int last = comicTable->slideCount - 1;
  if (comic.slide < last) {
    const int previousBank = comicTable->slides[comic.slide].bank;
    ++comic.slide;
    comic.slideClock = 0;
    comic.ResetTracks();
    const int nextBank = comicTable->slides[comic.slide].bank;
    if (nextBank != previousBank && comic.bank.Load(nextBank) != 0) {
      // The failed load left the bank empty.
      comic.ResetTracks();
      ReleasePicture();
      LogText(ComicBankFailMessage(*comicTable, nextBank));
      EndComic();
      return;
    }
    SetComicSlide(comic, *comicTable, comic.slide);
    return;
  }
  EndComic();
}

void CBack::EndComic() {
  comicEndPending = 0;
  // The end actions save and begin a transition: once per comic.
  if (comicEnded) return;
  comicEnded = 1;
  const bool ending = comicTable && GetComicTables() && comicTable == &GetComicTables()->ending;
  if (!ending) {
    g_saveBlock[SaveSlot::IntroComicSeen] = 1;
    SaveProgress();
    if (g_saveBlock[SaveSlot::SceneMarker] == -1) {
      BeginTransition(6, kOpeningSceneBank, -1, kTransitionPage);
    } else {
      BeginTransition(5, 1, 0, kTransitionPage);
    }
  } else {
    SaveProgress();
    BeginTransition(7, 1, 0, kTransitionPage);
  }
}

void CBack::RenderComicMask() {
  if (!picture || !device) return;
  g_pSprite->Flush();
  device->SetTexture(0, picture);
  device->SetFVF(kMaskFvf);
  for (const auto& band : kBands) {
    const float left = band[0], top = band[1], right = band[2], bottom = band[3];
    const MaskVertex strip[4] = {
        {left, top, 0, 1, 0xFFFFFFFFu, 0.019f, 0.771f},
        {right, top, 0, 1, 0xFFFFFFFFu, 0.224f, 0.771f},
        {left, bottom, 0, 1, 0xFFFFFFFFu, 0.019f, 0.947f},
        {right, bottom, 0, 1, 0xFFFFFFFFu, 0.224f, 0.947f},
    };
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(MaskVertex));
  }
  for (const Ornament& o : kOrnaments) {
    const D3DXVECTOR3 position(o.x, o.y, 0.0f);
    g_pSprite->Draw(picture, &o.source, nullptr, &position, 0xFFFFFFFFu);
  }
}

void CBack::RenderComic(float time) {
  comic.DrawTracks(time);
  RenderComicMask();
  comic.DrawCaption();
}
