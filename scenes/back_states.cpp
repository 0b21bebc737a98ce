// The background object frame by frame in its first five states: the publisher splashes, the
// loading picture, the sepia intro, the main-menu background with its four items and the profile
// line, and the chapter background behind the board and the map.
#include <cmath>
#include <cstdlib>

#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/device_callbacks.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/high_scores.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"
#include "engine/log.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/shared_sprite.h"
#include "engine/shell_links.h"
#include "engine/sound_manager.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "engine/warp_grid.h"
#include "platform/d3dx9.h"
#include "platform/d3dx9math.h"
#include "platform/d3dx9sprite.h"
#include "scenes/back.h"

namespace {

// Opaque white, the untinted colour for every full-strength draw here.
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;

// Alpha 0–1 goes into the top byte: 0.5 gives 127, so the colour is 0x7FFFFFFF.
D3DCOLOR WhiteWithAlpha(float alpha) {
  return (static_cast<DWORD>(static_cast<int>(alpha * 255.0f)) << 24) | 0xFFFFFFu;
}

// Menu items: 0 play, 1 options, 2 high scores, 3 quit.
constexpr int kItemAnimation = 1;
// The string ids of the four item labels, indexed by item.
constexpr int kItemLabels[4] = {1, 4, 2, 12};
constexpr int kClickSound = 1;
constexpr int kGlowAnimation = 7;  // of the effects manager's bank
// The effects manager layer of the menu's sparkles; RenderMenu draws it last.
constexpr BYTE kMenuEffectsLayer = 4;

// Window and control ids the menu fills in.
constexpr int kSoundSlider = 2;
constexpr int kMusicSlider = 3;
constexpr int kFullScreenBox = 1;
constexpr int kCursorBox = 20;
constexpr int kPlainEffectsBox = 21;
constexpr int kHighScoreListControl = 36;
constexpr int kProfileListControl = 6;
constexpr int kDeleteProfileButton = 8;

// Half-open rectangle: x from 85 up to 405 and y from 550 up to 600.
bool InProfileRect(int x, int y) {
  return x >= kProfileRectX && x < kProfileRectX + kProfileRectWidth && y >= kProfileRectY &&
         y < kProfileRectY + kProfileRectHeight;
}

// Any open interface window counts, whether the menu opened it or not.
bool AnyWindowOpen() {
  return !g_interfaceManager.windows.empty();
}

// Opens a menu window: dims the screen, takes input, fades and slides in and out. The menu stops
// updating while the window is open, so a tooltip it asked for meanwhile (the profile line's,
// under a pointer moved there while a pressed item ran its course) would stay over the window:
// the window takes the screen without one.
CInterfaceWindow* OpenMenuWindow(InterfaceLayout layout) {
  const WindowLayout w = GetWindowLayout(layout);
  // A layout without a table or rows opens nothing and yields null; callers must check what they
  // look up afterwards.
  if (!w.table || w.length <= 0) return nullptr;
  g_interfaceManager.ClearTooltip();
  return g_interfaceManager.OpenWindow(w.table, w.length, true, true, true, true, false, 1.0f, true, true,
                                       0.0f, 200.0f);
}

void SetSlider(int id, float volume) {
  CInterfaceControl* c = g_interfaceManager.FindControl(id);
  if (!c) return;
  // The value is rounded up: maximum 10 at volume 0.55 gives ceil(5.5) = 6 and a normalised 0.6. A
  // control not found is skipped, and a zero maximum normalises to 0.
  c->value = static_cast<int>(std::ceil(static_cast<float>(c->maximum) * volume));
  c->normalisedValue = c->maximum > 0 ? static_cast<float>(c->value) / static_cast<float>(c->maximum) : 0.0f;
}

void SetCheckBox(int id, bool on) {
  CInterfaceControl* c = g_interfaceManager.FindControl(id);
  if (c) c->checked = on ? 1 : 0;
}

}  // namespace

// The cap is 0.8 for the play item and the edition's smaller cap for the others, each moved by
// 0.01 × sway. A label that is too wide is cut to three quarters of the box, using integer
// division, over its run. Example: box 120, run 200, sway 0 gives 90 / 200 = 0.45, below 0.8; a
// full glow adds 0.03 for 0.48.
float MenuLabelScale(int item, int boxWidth, int runWidth, float sway, float glow) {
  const float smallCap = Roles().back.smallLabelScale;
  const float cap = (item == 0 ? 0.8f : smallCap) + 0.01f * sway;
  float scale = cap;
  if (runWidth > 0) {
    const float fit =
        static_cast<float>(boxWidth - boxWidth / 4) / static_cast<float>(runWidth) + 0.01f * sway;
    if (fit < scale) scale = fit;
  }
  return scale + 0.03f * glow;
}

// ---------------------------------------------------------------------------------------------
// Publisher splashes.

bool CBack::UpdatePublishers(float dt) {
  // Phase 0 fades in: the timer rises 2 per second, reaching 1 in half a second.
  if (splashPhase == 0) {
    splashTimer += 2.0f * dt;
    if (splashTimer >= 1.0f) {
      splashPhase = 1;
      splashTimer = 0;
    }
    return true;
  }
  if (splashPhase == 1) {
    splashTimer += dt;
    // A key or either button jumps to the end of the two-second hold.
    if (g_keyPressed || g_leftButton != 0 || g_rightButton != 0) splashTimer = 2.0f;
    if (splashTimer >= 2.0f) {
      splashPhase = 2;
      // The fade-out starts from 1, so the first faded frame is still opaque.
      splashTimer = 1.0f;
    }
    return true;
  }
  // Phase 2 fades out over half a second, then moves to the next splash.
  splashTimer -= 2.0f * dt;
  if (splashTimer > 0) return true;
  ++splashIndex;
  splashTimer = 0;
  splashPhase = 0;
  // Running past the count, or a splash that fails to load, ends the splashes.
  if (splashIndex < splashCount) {
    if (SUCCEEDED(LoadSplash(splashIndex))) return true;
    LogText("failed loading splash texture\n");
  }
  // The sepia intro takes over and re-enters this object: return without touching it.
  SetScreenState(1, 0, 0);
  return false;
}

void CBack::RenderPublishers() {
  const RECT full = {0, 0, 800, 600};
  // The hold is opaque; fade-in and fade-out use the timer as alpha, 0 to 1 and 1 to 0.
  DrawPicture(full, 0, 0, splashPhase == 1 ? kWhite : WhiteWithAlpha(splashTimer));
}

// ---------------------------------------------------------------------------------------------
// Loading picture and sepia intro.

void CBack::UpdateLoading(float dt) {
  // Fades in over one second, then holds fully opaque for as long as the state lasts.
  if (step == 0) {
    stepTimer += dt;
    if (stepTimer >= 1.0f) {
      stepTimer = 1.0f;
      step = 1;
    }
  } else {
    stepTimer = 1.0f;
  }
}

void CBack::RenderLoading() {
  const RECT full = {0, 0, 800, 600};
  DrawPicture(full, 0, 0, WhiteWithAlpha(stepTimer));
}

// stepTimer2 starts at 1 when the state is entered and counts down one second per step, reloading
// each time. Steps keep rising after 4, but only the release at step 4 acts.
void CBack::UpdateSepia(float dt) {
  if (stepTimer2 <= 0) return;
  stepTimer2 -= dt;
  if (stepTimer2 > 0) return;
  ++step;
  stepTimer2 = 1.0f;
  if (step == 4) ReleasePicture();
}

void CBack::RenderSepia() {
  const BackRoles& r = Roles().back;
  const RECT source = {r.sepiaLeft, r.sepiaTop, r.sepiaRight, r.sepiaBottom};
  // Step 0 fades in as the timer counts down, steps 1 and 2 hold for two seconds, step 3 fades
  // out. Later steps draw nothing.
  if (step == 0) {
    DrawPicture(source, 150, 150, WhiteWithAlpha(1.0f - stepTimer2));
  } else if (step == 1 || step == 2) {
    DrawPicture(source, 150, 150, kWhite);
  } else if (step == 3) {
    DrawPicture(source, 150, 150, WhiteWithAlpha(stepTimer2));
  }
}

// ---------------------------------------------------------------------------------------------
// Main menu.

SpriteBox CBack::MenuItemBox(int item) const {
  CSpriteInstance sprite;
  sprite.Set(kItemAnimation, 0, 0);
  sprite.frame = item;
  // Starts as the zero box for FrameBox to fill from frame `item` of the items' animation.
  SpriteBox box{0, 0, 0, 0};
  sprite.FrameBox(&box, bank);
  return box;
}

// Hit test on a circle with a radius of half the box width around the box centre. Example: a box
// at (200, 300), 100 × 80, has its centre at (250, 340); (290, 340) is 40 away and hovers, but the
// corner (205, 305) does not.
bool CBack::MenuItemHovered(int item, int x, int y) const {
  const SpriteBox b = MenuItemBox(item);
  const float half = static_cast<float>(b.width) / 2.0f;
  const float dx = static_cast<float>(x) - (static_cast<float>(b.x) + half);
  const float dy = static_cast<float>(y) - (static_cast<float>(b.y) + static_cast<float>(b.height) / 2.0f);
  return std::sqrt(dx * dx + dy * dy) < half;
}

void CBack::UpdateMenu(float dt, float time) {
  // While any window is open the items, tooltips and ambient effects all stand still.
  if (AnyWindowOpen()) return;

  const BackRoles& r = Roles().back;
  const int completedHint = r.completedHint;
  // The completion hint is tried only on the one-second tick, after the game was completed and
  // while its save slot is still 0.
  if (g_saveBlock[SaveSlot::GameCompleted] != 0 && g_saveBlock[completedHint] == 0 && g_tick1s) {
    ShowHint(completedHint, 0, 1);
    // The hint holds the menu from now on, this frame included: an item under a resting pointer
    // would otherwise ask for its tooltip over the hint's text.
    if (AnyWindowOpen()) return;
  }
  UpdateAmbientEffects(dt, time);

  bool anyHovered = false;
  for (int i = 0; i < 4; ++i) {
    const SpriteBox b = MenuItemBox(i);
    const float cx = static_cast<float>(b.x) + static_cast<float>(b.width) / 2.0f;
    const float cy = static_cast<float>(b.y) + static_cast<float>(b.height) / 2.0f;
    const bool hovered = MenuItemHovered(i, g_mouseX, g_mouseY);
    // The glow runs from -1 to 1. Hovering raises it towards 1 and leaving lowers it towards 0, 10
    // per second each way. A pressed item is pushed towards -1.
    float& glow = itemGlow[i];
    if (hovered) {
      anyHovered = true;
      g_interfaceManager.ShowTooltip(r.itemTooltips[i]);
      // A pressed item does not brighten under the pointer.
      if (itemActivated[i] == 0 && glow < 1.0f) {
        glow += 10.0f * dt;
        if (glow > 1.0f) glow = 1.0f;
      }
    } else if (glow > 0) {
      glow -= 10.0f * dt;
      if (glow < 0) glow = 0;
    }
    // A fully lit item sparkles on every 250 ms tick, over a circle of half its width.
    if (glow == 1.0f && g_tick250ms) {
      g_effectsManager.Sparkle(cx, cy, static_cast<float>(b.width) / 2.0f, kMenuEffectsLayer);
    }
    if (itemActivated[i] != 0) {
      // A pressed item withholds tooltips for every frame of its press.
      g_interfaceManager.ShowTooltip(-1);
      glow -= 10.0f * dt;
      if (glow < -1.0f) glow = -1.0f;
    } else if (glow < 0) {
      glow += 10.0f * dt;
      if (glow > 0) glow = 0;
    }
  }

  // The profile line's tooltip wins over any item's; with neither under the pointer the tooltip is
  // cleared.
  if (InProfileRect(g_mouseX, g_mouseY)) {
    g_interfaceManager.ShowTooltip(r.profileTooltip);
  } else if (!anyHovered) {
    g_interfaceManager.ShowTooltip(-1);
  }

  // The first activated item whose press has run its course acts.
  for (int i = 0; i < 4; ++i) {
    // An item acts only once its glow has reached -1: from a full hover glow of 1 that takes 0.2
    // seconds.
    if (itemActivated[i] == 0 || itemGlow[i] > -1.0f) continue;
    if (i == 0) {
      // A game without timed play asks no timed-play question.
      if (Roles().boardRules.timedPlay && g_saveBlock[SaveSlot::TimedPlay] < 0) {
        OpenMenuWindow(InterfaceLayout::TimedPlayQuestion);
      } else if (g_saveBlock[SaveSlot::IntroComicSeen] != 0) {
        BeginTransition(5, 0, 0, kTransitionZoom);
      } else {
        BeginTransition(8, 0, 0, kTransitionPage);
      }
      // Returning skips the press handling below for this frame.
      return;
    }
    if (i == 1) {
      OpenMenuWindow(InterfaceLayout::OptionsMenu);
      // Filled after the window opens, so FindControl finds the new window's controls.
      SetSlider(kSoundSlider, g_soundVolume);
      SetSlider(kMusicSlider, g_musicVolume);
      SetCheckBox(kFullScreenBox, g_fullScreen != 0);
      SetCheckBox(kCursorBox, g_customCursor != 0);
      // The box is checked when effects are switched off.
      SetCheckBox(kPlainEffectsBox, g_effectsOn == 0);
      // Unlike the other items, options breaks out, so a press in this frame is still handled
      // below.
      break;
    }
    if (i == 2) {
      const int row = BuildHighScoreTable();
      OpenMenuWindow(InterfaceLayout::HighScores);
      if (CInterfaceControl* list = g_interfaceManager.FindControl(kHighScoreListControl))
        list->stringId = row;
      return;
    }
    OpenMenuWindow(InterfaceLayout::QuitQuestion);
    return;
  }

  // A fresh left press goes through OnClick, which routes it to OnMenuClick while the menu is
  // shown.
  if (g_leftButton == 1) OnClick(g_mouseX, g_mouseY);
}

void CBack::OnMenuClick(int x, int y) {
  // The same three conditions as ProfileLineLit, so the line lights exactly when a press would
  // open the list.
  if (!g_transitionRunning && !AnyWindowOpen() && InProfileRect(x, y)) {
    g_interfaceManager.ShowTooltip(-1);
    BuildProfileStrings();
    OpenMenuWindow(InterfaceLayout::ProfileList);
    const int profiles = static_cast<int>(g_profiles.size());
    if (CInterfaceControl* list = g_interfaceManager.FindControl(kProfileListControl)) {
      list->selectedRow = g_currentProfile;
      list->rowCount = profiles;
    }
    // With fewer than two profiles the delete button is disabled.
    if (profiles < 2) {
      if (CInterfaceControl* button = g_interfaceManager.FindControl(kDeleteProfileButton))
        button->disabled = 1;
    }
  }
  // This runs whether or not the profile list opened: a press activates the item under it and
  // clears every other item, so a press elsewhere cancels all of them.
  for (int i = 0; i < 4; ++i) {
    if (MenuItemHovered(i, x, y)) {
      itemActivated[i] = 1.0f;
      if (g_pSoundManager) g_pSoundManager->Play(kClickSound, 0);
      // Pressing play drops any tooltip at once.
      if (i == 0) g_interfaceManager.ClearTooltip();
    } else {
      itemActivated[i] = 0;
    }
  }
}

void CBack::RenderMenu(float time) {
  D3DXMATRIX m;
  // The tint stretched over the moving map, then the frame.
  D3DXMatrixAffineTransformation2D(&m, 4.0f, nullptr, 0.0f, nullptr);
  g_pSprite->SetTransform(&m);
  DrawFrame(4, 0, 0, 0, kWhite);
  g_pSprite->SetTransform(&g_identityMatrix);
  DrawFrame(0, 0, 0, 0, kWhite);

  g_pSprite->Flush();
  // The warp grids sway by up to ±10 pixels in x and ±5 in y as time passes.
  const float displacement[2] = {10.0f * std::sin(2.0f * time), 5.0f * std::cos(time)};
  for (CWarpGrid* grid : warpGrids) grid->Draw(device, time, displacement);

  DrawFrame(3, 0, 615, 145, kWhite);
  DrawMenuItems(time);
  // Frames 4 to 7 of the items' animation go over the items without the glow's shift.
  for (int frame = 4; frame <= 7; ++frame) DrawFrame(kItemAnimation, frame, 0, 0, kWhite);
  DrawMenuLabels(time);

  // The greeting and the profile line.
  g_fonts[1].DrawString(250, 542, 73, kWhite, kFontCentre, nullptr);
  g_fonts[2].DrawString(250, 570, 74, ProfileLineLit() ? 0xFFCCCCFFu : kWhite, kFontCentre, nullptr);

  g_pSprite->SetTransform(&g_identityMatrix);
  // The sparkles are drawn last, untransformed, above the labels and the profile line.
  g_effectsManager.RenderSprites(kMenuEffectsLayer, true);
}

// Requires no transition and no open window, matching what OnMenuClick needs to open the list.
bool CBack::ProfileLineLit() const {
  return InProfileRect(g_mouseX, g_mouseY) && !g_transitionRunning && !AnyWindowOpen();
}

void CBack::DrawMenuItems(float time) {
  D3DXMATRIX m;
  for (int i = 0; i < 4; ++i) {
    const float g = itemGlow[i];
    // Shifts by -glow: a lit item moves up to a pixel up and left, a pressed one moves down and
    // right.
    const D3DXVECTOR2 shift(-g, -g);
    D3DXMatrixAffineTransformation2D(&m, 1.0f, nullptr, 0.0f, &shift);
    g_pSprite->SetTransform(&m);
    D3DCOLOR colour = kWhite;
    if (g < 0) {
      // A pressed item greys as the glow falls: at -1, (1 - 0.4) × 255 gives 153, colour
      // 0xFF999999.
      const DWORD grey = static_cast<DWORD>(static_cast<int>((g * 0.4f + 1.0f) * 255.0f)) & 0xFF;
      colour = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
    }
    DrawFrame(kItemAnimation, i, 0, 0, colour);
    g_pSprite->SetTransform(&g_identityMatrix);
  }

  // Hover glows, added over the items.
  g_pSprite->Flush();
  if (device) {
    // Source alpha onto an unchanged destination, so the glows add light over the items.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  }
  for (int i = 0; i < 4; ++i) {
    const float g = itemGlow[i];
    // Only lit items, with a glow above 0, get a halo.
    if (g <= 0) continue;
    const SpriteBox b = MenuItemBox(i);
    const D3DXVECTOR2 centre(static_cast<float>(b.x) + static_cast<float>(b.width) / 2.0f,
                             static_cast<float>(b.y) + static_cast<float>(b.height) / 2.0f);
    // The halo frame is scaled by half the item's width over 42, turned by time / 6 and moved to
    // the item's centre: a width of 84 gives scale 1.
    D3DXMatrixAffineTransformation2D(&m, (static_cast<float>(b.width) / 2.0f) / 42.0f, nullptr, time / 6.0f,
                                     &centre);
    g_pSprite->SetTransform(&m);
    CSpriteInstance glow;
    glow.Set(kGlowAnimation, 0, 0);
    glow.colour = WhiteWithAlpha(g * 0.3f);
    glow.Draw(g_effectsManager.Bank());
    const D3DXVECTOR2 shift(-g, -g);
    D3DXMatrixAffineTransformation2D(&m, 1.0f, nullptr, 0.0f, &shift);
    g_pSprite->SetTransform(&m);
    // A copy of the item at half the glow's alpha brightens it under the halo.
    DrawFrame(kItemAnimation, i, 0, 0, WhiteWithAlpha(g * 0.5f));
  }
  g_pSprite->SetTransform(&g_identityMatrix);
  g_pSprite->Flush();
  // The destination blend goes back to inverse source alpha; the source blend stays at source
  // alpha.
  if (device) device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

MenuLabelPlace PlaceMenuLabel(int item, const SpriteBox& b, float sway, float glow) {
  const CBitmapFont& labelFont = g_fonts[0];
  const GameString label = GetGameString(kItemLabels[item]);
  const int run = labelFont.RunWidth(label.glyphs, label.length);
  const float scale = MenuLabelScale(item, b.width, run, sway, glow);
  const float lineHeight = static_cast<float>(labelFont.lineHeight);
  const float cx = static_cast<float>(b.x) + static_cast<float>(b.width) / 2.0f;
  const float cy = static_cast<float>(b.y) + static_cast<float>(b.height) / 2.0f;
  // Centred horizontally, raised 5 pixels and then dropped by the edition's share of a scaled
  // line; both coordinates move by -2 × glow with the item.
  MenuLabelPlace place{
      scale, cx - 2.0f * glow, cy - 5.0f + Roles().back.labelDrop * lineHeight * scale - 2.0f * glow, {}};
  const float half = static_cast<float>(run) * scale / 2.0f;
  // The extent is rounded outwards so it covers the whole scaled run and one scaled line.
  place.extent = {static_cast<LONG>(std::floor(place.x - half)), static_cast<LONG>(std::floor(place.y)),
                  static_cast<LONG>(std::ceil(place.x + half)),
                  static_cast<LONG>(std::ceil(place.y + lineHeight * scale))};
  return place;
}

void CBack::DrawMenuLabels(float time) {
  // Item labels, fitted to their medallions and swaying gently.
  D3DXMATRIX m;
  CBitmapFont& labelFont = g_fonts[0];
  const float sway = std::sin(2.0f * time);
  for (int i = 0; i < 4; ++i) {
    const GameString label = GetGameString(kItemLabels[i]);
    const MenuLabelPlace place = PlaceMenuLabel(i, MenuItemBox(i), sway, itemGlow[i]);
    const D3DXVECTOR2 at(place.x, place.y);
    // Scaled about the origin, then moved to the place, so the glyphs drawn at (0, 0) land centred
    // there.
    D3DXMatrixAffineTransformation2D(&m, place.scale, nullptr, 0.0f, &at);
    g_pSprite->SetTransform(&m);
    labelFont.DrawGlyphs(0, 0, label.glyphs, label.length, kWhite, kFontCentre | kFontTopNone, nullptr);
  }
  g_pSprite->SetTransform(&g_identityMatrix);
}

// ---------------------------------------------------------------------------------------------
// Chapter background.

void CBack::RenderIngame() {
  // The chapter picture changes as the chapter's scenes are done; a marker outside the scene
  // stages draws the first picture.
  const int m = g_saveBlock[SaveSlot::SceneMarker];
  // A positive marker picks that animation and anything else picks 0; a marker past the bank's
  // animations also falls back to 0.
  int animation = m > 0 ? m : 0;
  if (animation >= bank.AnimationCount()) animation = 0;
  DrawFrame(animation, 0, 0, 0, kWhite);

  D3DXMATRIX r;
  // Rotates a frame about its own origin, then moves it to (x, y), and restores the identity
  // transform afterwards.
  auto drawTurned = [&](int anim, int frame, float rotation, float x, float y) {
    const D3DXVECTOR2 at(x, y);
    D3DXMatrixAffineTransformation2D(&r, 1.0f, nullptr, rotation, &at);
    g_pSprite->SetTransform(&r);
    DrawFrame(anim, frame, 0, 0, kWhite);
    g_pSprite->SetTransform(&g_identityMatrix);
  };
  // Three chapter banks add layers over the picture depending on the marker; the other banks draw
  // only the picture.
  if (sceneBank == 21 && m == 0) {
    DrawFrame(6, 2, 0, 0, kWhite);
    DrawFrame(6, 3, 0, 0, kWhite);
  } else if (sceneBank == 25 && m == 0) {
    DrawFrame(6, 0, 0, 0, kWhite);
    DrawFrame(11, 0, 0, 0, kWhite);
  } else if (sceneBank == 29) {
    if (m == 0) {
      DrawFrame(6, 2, 0, 0, kWhite);
      DrawFrame(6, 5, 0, 0, kWhite);
    } else if (m > 0) {
      drawTurned(11, 0, -2.2f, 418.0f, -130.0f);
      drawTurned(11, 0, -0.58f, 714.0f, 281.0f);
      // Turned by about π, so this frame is drawn upside down.
      drawTurned(11, 1, 3.14159265f, 295.0f, 538.0f);
      if (m == 2) DrawFrame(8, 7, 0, 0, kWhite);
    }
  }

  // Effects layers 2 and 4 are drawn over the finished background.
  g_effectsManager.RenderSprites(2, false);
  g_effectsManager.RenderSprites(4, true);
}
