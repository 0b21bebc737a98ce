// Drawing the interface windows, the frame and band painters, tooltips, the tutorial dialogue and
// the high-score list.
#include <algorithm>
#include <cmath>

#include "engine/bitmap_font.h"
#include "engine/device_callbacks.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/high_scores.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"
#include "engine/shared_sprite.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "engine/util.h"
#include "game_b/interface_figure.h"
#include "platform/d3dx9.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kHighlight = 0xCCCCFF;
constexpr DWORD kTitleColour = 0xFFAAAA;

// An opacity from 0 to 1 as the alpha byte of a colour.
D3DCOLOR WithAlpha(DWORD rgb, float alpha) {
  // The negated test also sends NaN to 0, not just negatives. Example: alpha 0.5 gives 127.5,
  // truncated to 0x7F, so WithAlpha(kWhite, 0.5) is 0x7FFFFFFF; any alpha of 1 or more gives 0xFF.
  if (!(alpha > 0.0f)) alpha = 0.0f;
  if (alpha > 1.0f) alpha = 1.0f;
  return (static_cast<DWORD>(alpha * 255.0f) << 24) | (rgb & 0xFFFFFF);
}

// Font numbers outside 0 to 3 give null, and the drawing helpers below then draw nothing.
CBitmapFont* FontAt(int index) {
  return index >= 0 && index < 4 ? &g_fonts[index] : nullptr;
}

// Moves the shared instance, so its animation and colour must already be set; frame and position
// stay changed after the call.
void DrawFrameAt(CSpriteInstance& s, const CSpriteBank& bank, int frame, int x, int y) {
  s.frame = frame;
  s.x = x;
  s.y = y;
  s.Draw(bank);
}

// Repeats a frame over width x height (height -1: one row).
void TileFrameAt(CSpriteInstance& s, const CSpriteBank& bank, int frame, int x, int y, int width,
                 int height) {
  s.frame = frame;
  s.x = x;
  s.y = y;
  s.DrawTiled(bank, width, height);
}

// Repeats a frame down one column over height.
void TileColumnAt(CSpriteInstance& s, const CSpriteBank& bank, int frame, int x, int y, int height) {
  s.frame = frame;
  s.x = x;
  s.y = y;
  RECT b;
  s.Bounds(&b, bank);
  s.DrawTiled(bank, b.right - b.left, height);
}

void DrawStringGlyphs(int font, int x, int y, int stringId, D3DCOLOR colour, int flags) {
  CBitmapFont* f = FontAt(font);
  if (!f) return;
  const GameString s = GetGameString(stringId);
  f->DrawGlyphs(x, y, s.glyphs, s.length, colour, flags, nullptr);
}

// Lines are spaced by the font's own line height.
void DrawStringWrapped(int font, int x, int y, int width, int stringId, D3DCOLOR colour, const RECT* clip,
                       int flags) {
  CBitmapFont* f = FontAt(font);
  if (!f) return;
  const GameString s = GetGameString(stringId);
  f->DrawWrapped(x, y, width, f->lineHeight, s.glyphs, s.length, colour, clip, flags);
}

// The upper limit applies only when maximum is positive. Example: value 50 with maximum 0 stays
// 50, while value -3 becomes 0.
void ClampScroll(CInterfaceControl* c) {
  if (c->maximum > 0 && c->value > c->maximum) c->value = c->maximum;
  if (c->value < 0) c->value = 0;
}

}  // namespace

// Only sampler stage 0 is changed. Render sets point filtering for the interface sprites and puts
// linear back when it ends.
void CInterfaceManager::SetPointFilters(bool point) {
  if (!device) return;
  const DWORD filter = point ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
}

// The sprite batch is flushed first so that sprites queued earlier lie under the quad rather than
// being drawn over it later.
void CInterfaceManager::DrawDarkening(D3DCOLOR colour) {
  if (g_pSprite) g_pSprite->Flush();
  if (device) DrawScreenQuad(device, colour, nullptr);
}

// A black strip across x 0 to 800 between the two heights, drawn with the device directly. The
// texture is cleared so only the vertex colour shows.
void CInterfaceManager::DrawBar(float top, float bottom) {
  if (!device) return;
  const D3DCOLOR black = 0xFF000000;
  ScreenVertex quad[4] = {{0.0f, top, 0.0f, 1.0f, black, 0.0f, 0.0f},
                          {800.0f, top, 0.0f, 1.0f, black, 0.0f, 0.0f},
                          {0.0f, bottom, 0.0f, 1.0f, black, 0.0f, 0.0f},
                          {800.0f, bottom, 0.0f, 1.0f, black, 0.0f, 0.0f}};
  device->SetTexture(0, nullptr);
  device->SetFVF(kScreenVertexFvf);
  device->SetTransform(D3DTS_WORLD, &g_identityMatrix);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

void CInterfaceManager::Render(double time) {
  if (!g_pSprite) return;
  // Anything queued before the interface is drawn with the earlier transform and filters before
  // they are reset here.
  g_pSprite->Flush();
  g_pSprite->SetTransform(&g_identityMatrix);
  SetPointFilters(true);
  // By index: drawing opens no window, but the list is read afresh for every window.
  for (std::size_t i = 0; i < windows.size(); ++i) {
    CInterfaceWindow* w = windows[i];
    // A window that is not fading draws fully opaque, whatever its drawAlpha. The colour is also
    // stored on the window's brush, which its controls reuse.
    const D3DCOLOR colour = w->fading != 0.0f ? WithAlpha(kWhite, w->drawAlpha) : 0xFFFFFFFF;
    w->brush.colour = colour;
    for (CInterfaceControl* c : w->controls) DrawControl(w, c, colour, time);
  }
  if (tooltipAlpha > 0.0f && shownTooltip >= 0) {
    // The wobble grows the frame by s on every side. Example: wobble 5 at phase 0 gives s = 5, so
    // a 200 x 50 box is drawn 210 x 60 from 5 pixels up and left.
    const float s = std::cos(tooltipWobblePhase) * tooltipWobble;
    const int boxWidth = tooltipBox.right - tooltipBox.left, boxHeight = tooltipBox.bottom - tooltipBox.top;
    DrawFrame(GetInterfaceArt().frame, static_cast<int>(tooltipBox.left - s),
              static_cast<int>(tooltipBox.top - s), static_cast<int>(boxWidth + 2.0f * s),
              static_cast<int>(boxHeight + 2.0f * s), -1, tooltipAlpha * 0.8f);
    // The text moves up by tooltipScroll and is clipped to the unwobbled box, so an overflowing
    // tooltip can scroll through it.
    DrawStringWrapped(2, tooltipBox.left, static_cast<int>(tooltipBox.top - tooltipScroll), boxWidth,
                      tooltipStringId, WithAlpha(kWhite, tooltipAlpha), &tooltipBox, 9);
  }
  // The final flush happens while point filtering is still set, so the queued sprites are drawn
  // with it.
  g_pSprite->Flush();
  SetPointFilters(false);
}

void CInterfaceManager::DrawControl(CInterfaceWindow* window, CInterfaceControl* c, D3DCOLOR colour,
                                    double time) {
  CSpriteInstance& brush = window->brush;
  const CSpriteBank& bank = interfaceBank;
  const InterfaceArt& art = GetInterfaceArt();
  const float drawAlpha = window->drawAlpha;
  const int x = c->x, y = c->y, w = c->width, h = c->height;
  // The low nibble of stateFlags marks hover. The next nibble says which part is pressed: scroll
  // bars and sliders read 0x10 as the first cap, 0x20 as the thumb and 0x30 as the second cap.
  const bool hovered = (c->stateFlags & 0x000F) != 0;
  const int pressedPart = c->stateFlags & 0x00F0;
  const bool pressed = pressedPart != 0;
  // The greyed colour keeps the window's RGB but always has alpha 0x88, even while the window
  // fades.
  const D3DCOLOR greyed = (colour & 0xFFFFFF) | 0x88000000;

  switch (c->type) {
    case ControlType::Button: {
      // Each look is a row of three frames: left cap, middle, right cap. Look 0 uses frames 0 to
      // 2. Look 2 (disabled, or pressed with the pointer moved off) uses frames 6 to 8.
      const int look = (c->disabled || (pressed && !hovered)) ? 2 : 0;
      brush.animation = c->animation;
      TileFrameAt(brush, bank, 3 * look + 1, x + c->leftWidth, y, w - c->leftWidth - c->rightWidth, -1);
      DrawFrameAt(brush, bank, 3 * look, x, y);
      DrawFrameAt(brush, bank, 3 * look + 2, x + w - c->rightWidth, y);
      // Frames 3 to 5 form a glow layer. Its alpha follows hoverGlow, so the glow can fade in and
      // out; it is left out while the button is pressed.
      if (!pressed) {
        CSpriteInstance glow;
        glow.Set(c->animation, 0, 0);
        glow.colour = WithAlpha(kWhite, drawAlpha * c->hoverGlow);
        TileFrameAt(glow, bank, 4, x + c->leftWidth, y, w - c->leftWidth - c->rightWidth, -1);
        DrawFrameAt(glow, bank, 3, x, y);
        DrawFrameAt(glow, bank, 5, x + w - c->rightWidth, y);
      }
      // The caption moves up one pixel when hovered and down one when pressed with the pointer
      // off. A disabled caption never moves.
      const int d = hovered ? -1 : (pressed ? 1 : 0);
      // A button of the second style (animation 1) has its caption in font 2.
      const int font = c->animation == 1 ? 2 : 1;
      if (c->disabled) {
        DrawStringGlyphs(font, x + w / 2, y + h / 2 - 3, c->stringId, greyed, 0x22);
      } else {
        // The caption is drawn twice: first in the window colour, then in white weighted by
        // hoverGlow, which brightens it as the glow rises.
        DrawStringGlyphs(font, x + w / 2, y + h / 2 - 3 + d, c->stringId, colour, 0x22);
        DrawStringGlyphs(font, x + w / 2, y + h / 2 - 3 + d, c->stringId,
                         WithAlpha(kWhite, drawAlpha * c->hoverGlow), 0x22);
      }
      break;
    }
    case ControlType::Band:
      // A band ignores the control's position and width and is always centred on y 300.
      DrawBand(7, h, c->stringId, drawAlpha);
      break;
    case ControlType::Panel:
      DrawFrameVariant(9, x, y, w, h, c->stringId, drawAlpha);
      break;
    case ControlType::ScrollBar: {
      brush.animation = art.scrollBar;
      // The scroll value is the thumb's pixel offset below the top cap.
      const int thumbY = y + c->leftHeight + c->value;
      const bool thumbHot = IsMouseInRect(x, thumbY, c->thumbWidth, c->thumbHeight);
      // The caps light up only when the pointer is off the thumb and no drag is under way.
      const bool topHot = !thumbHot && !dragging && IsMouseInRect(x, y, c->leftWidth, c->leftHeight);
      const bool bottomHot =
          !thumbHot && !dragging && IsMouseInRect(x, y + h - c->rightHeight, c->rightWidth, c->rightHeight);
      // Each cap and the thumb pick from three frames: normal, hot or pressed (0/1/2, 7/8/9 and
      // 4/5/6). The thumb is drawn last, over the track.
      DrawFrameAt(brush, bank, pressedPart == 0x10 ? 2 : (topHot ? 1 : 0), x, y);
      TileColumnAt(brush, bank, 3, x, y + c->leftHeight, h - c->rightHeight - c->leftHeight);
      DrawFrameAt(brush, bank, pressedPart == 0x30 ? 9 : (bottomHot ? 8 : 7), x, y + h - c->rightHeight);
      DrawFrameAt(brush, bank, pressedPart == 0x20 ? 6 : (thumbHot ? 5 : 4), x, thumbY);
      break;
    }
    case ControlType::Label:
      // A sized label wraps and clips its text to its rectangle and keeps that rectangle in
      // textRect. A label without a size draws one unclipped run.
      if (w > 0 && h > 0) {
        c->textRect = {x, y, x + w, y + h};
        DrawStringWrapped(c->font, x, y, w, c->stringId, colour, &c->textRect, c->flags);
      } else {
        DrawStringGlyphs(c->font, x, y, c->stringId, colour, c->flags);
      }
      break;
    case ControlType::Slider: {
      brush.animation = art.slider;
      // Laid out like the scroll bar, but across: the value is the knob's pixel offset right of
      // the left cap.
      const int knobX = x + c->leftWidth + c->value;
      const bool knobHot = IsMouseInRect(knobX, y, c->thumbWidth, c->thumbHeight);
      const bool leftHot = !knobHot && !dragging && IsMouseInRect(x, y, c->leftWidth, c->leftHeight);
      const bool rightHot =
          !knobHot && !dragging && IsMouseInRect(x + w - c->rightWidth, y, c->rightWidth, c->rightHeight);
      DrawFrameAt(brush, bank, pressedPart == 0x10 ? 2 : (leftHot ? 1 : 0), x, y);
      TileFrameAt(brush, bank, 3, x + c->leftWidth, y, w - c->rightWidth - c->leftWidth, -1);
      DrawFrameAt(brush, bank, pressedPart == 0x30 ? 9 : (rightHot ? 8 : 7), x + w - c->rightWidth, y);
      DrawFrameAt(brush, bank, pressedPart == 0x20 ? 6 : (knobHot ? 5 : 4), knobX, y);
      break;
    }
    case ControlType::TextBox:
    case ControlType::TextBoxAlt:
      DrawFrame(art.frame, x, y, w, h, -1, drawAlpha);
      // The scroll is clamped before the text is drawn value pixels higher and clipped to the box.
      ClampScroll(c);
      if (c->stringId >= 0) {
        c->textRect = {x, y, x + w, y + h};
        DrawStringWrapped(c->font, x, y - c->value, w, c->stringId, colour, &c->textRect, 9);
      }
      break;
    case ControlType::NameBox: {
      brush.animation = art.nameBox;
      DrawFrameAt(brush, bank, 0, x, y);
      TileFrameAt(brush, bank, 1, x + c->leftWidth, y, w - c->rightWidth - c->leftWidth, -1);
      DrawFrameAt(brush, bank, 2, x + w - c->rightWidth, y);
      // The typed glyphs, and the caret after them while it blinks on.
      std::vector<WORD> text;
      // A negative count shows nothing, and the count is capped at the buffer size. Example:
      // glyphCount 12 with 8 stored glyphs shows 8.
      const int count = c->glyphCount < 0 ? 0 : c->glyphCount;
      const std::size_t shown = std::min(static_cast<std::size_t>(count), c->glyphBuffer.size());
      text.assign(c->glyphBuffer.begin(), c->glyphBuffer.begin() + static_cast<std::ptrdiff_t>(shown));
      // The caret is appended only while caretClock is above 0.3.
      if (caretClock > 0.3f) text.push_back(kCaretGlyph);
      g_fonts[1].DrawGlyphs(x + c->leftWidth, y + h - 12, text.data(), static_cast<int>(text.size()), colour,
                            0x11, nullptr);
      break;
    }
    case ControlType::CheckBox:
      brush.animation = art.checkBox;
      DrawFrameAt(brush, bank, c->checked ? 0 : 1, x, y);
      break;
    case ControlType::FramedBox:
      // Here stringId names an animation, not text. A negative value falls back to the bubble art.
      DrawFrame(c->stringId < 0 ? art.bubble : c->stringId, x, y, w, h, -1, drawAlpha);
      break;
    case ControlType::List: {
      c->textRect = {x, y, x + w, y + h};
      const RECT r = c->textRect;
      // The text rectangle is the whole control, while its frame is drawn 5 pixels inside it on
      // every side.
      DrawFrame(art.frame, x + 5, y + 5, w - 10, h - 10, -1, drawAlpha);
      ClampScroll(c);
      CBitmapFont* font = FontAt(c->font);
      // Without a valid font, the line height is 0 and the bar stays on the first line.
      const int lineHeight = font ? font->lineHeight : 0;
      // The highlight bar of the selected row, cut to the rectangle.
      int barTop = lineHeight * c->selectedRow - c->value + r.top + 2;
      int barHeight = lineHeight + 5;
      // A bar wholly outside the rectangle is skipped. Otherwise it is trimmed: a top of 95
      // against 100 becomes 100, and its height drops by 5 to 16.
      if (barTop < r.bottom && barTop + barHeight > r.top) {
        if (barTop < r.top) {
          barHeight -= r.top - barTop;
          barTop = r.top;
        }
        if (barTop + barHeight > r.bottom) barHeight = r.bottom - barTop;
        brush.animation = art.listBar;
        TileFrameAt(brush, bank, 0, r.left, barTop, r.right - r.left, barHeight);
      }
      DrawStringWrapped(c->font, r.left, r.top - c->value, r.right - r.left, c->stringId, colour,
                        &c->textRect, 9);
      break;
    }
    case ControlType::Image: {
      brush.animation = c->animation;
      // Frame 0 is the normal look, frame 2 the pressed or disabled look, and frame 1 a glow drawn
      // on top with hoverGlow as its alpha.
      DrawFrameAt(brush, bank, (pressed || c->disabled) ? 2 : 0, x, y);
      if (c->hoverGlow > 0.0f && !pressed) {
        CSpriteInstance glow;
        glow.Set(c->animation, 0, 0);
        glow.colour = WithAlpha(kWhite, c->hoverGlow);
        DrawFrameAt(glow, bank, 1, x, y);
      }
      if (c->stringId >= 0)
        DrawStringGlyphs(1, x + w / 2, y + h / 2, c->stringId, c->disabled ? greyed : colour, 0x22);
      break;
    }
    case ControlType::Arrow: {
      // The arrow is drawn rotated, so the batch is flushed and linear filtering used for it
      // alone. Point filtering is set again afterwards.
      g_pSprite->Flush();
      SetPointFilters(false);
      // x,y is the start point and w,h the end point. The arrow bounces between them as |sin(4t)|
      // runs from 0 to 1. Example: 100,100 to 200,100 places it at 150,100 when the factor is 0.5,
      // at angle atan2(0,100) - π = -π.
      const float dx = static_cast<float>(w - x), dy = static_cast<float>(h - y);
      const float t = std::fabs(std::sin(4.0f * static_cast<float>(time)));
      const D3DXVECTOR2 translation(static_cast<float>(x) + t * dx, static_cast<float>(y) + t * dy);
      D3DXMATRIX m;
      D3DXMatrixAffineTransformation2D(&m, 1.0f, nullptr, std::atan2(dy, dx) - kPi, &translation);
      g_pSprite->SetTransform(&m);
      brush.animation = art.arrow;
      // flags chooses the arrow's frame.
      DrawFrameAt(brush, bank, c->flags, 0, 0);
      g_pSprite->SetTransform(&g_identityMatrix);
      g_pSprite->Flush();
      SetPointFilters(true);
      break;
    }
    case ControlType::Dialogue:
      DrawDialogue(window, time);
      break;
    case ControlType::CounterButton:
      DrawCounterButton(window, c, colour);
      break;
    case ControlType::MorpherView:
      DrawMorpherView(window, c, time);
      break;
    case ControlType::HighScoreList:
      // The list extends 5 pixels past the control on each side. normalisedValue is the number of
      // rows to reveal and stringId the row to highlight.
      DrawHighScoreList(x - 5, x + w + 5, y, window->fading != 0.0f ? drawAlpha : 1.0f, c->normalisedValue,
                        c->stringId);
      break;
    case ControlType::WindowBackground:
      brush.animation = art.windowBackground;
      DrawFrameAt(brush, bank, 0, x, y);
      // The inner frame is inset and shrunk by the amounts the interface art gives.
      DrawFrame(art.innerFrame, x + art.innerLeft, y + art.innerTop, w - art.innerWidthLess,
                h - art.innerHeightLess, -1, drawAlpha);
      break;
    case ControlType::Dimmer:
      // Black at half the window's alpha.
      DrawDarkening(WithAlpha(0, drawAlpha * 0.5f));
      break;
    default:
      break;
  }
}

void CInterfaceManager::DrawDialogue(CInterfaceWindow* window, double time) {
  const float a = window->drawAlpha;
  const CSpriteBank& bank = interfaceBank;
  const InterfaceArt& art = GetInterfaceArt();
  const int speakerCount = DialogueSpeakerCount();
  // The whole screen is darkened at 70% of the window alpha under the dialogue.
  DrawDarkening(WithAlpha(0, a * 0.7f));
  const float p0 = speakers[0].portraitSlide, p1 = speakers[1].portraitSlide;
  // Speaker 2, when there is one, is the 3D figure instead of a portrait.
  const float p2 = speakerCount > 2 ? speakers[2].portraitSlide : 0.0f;
  CSpriteInstance s;
  if (p0 > 0.0f) {
    // The slide moves the left portrait's x from -100 (slide 0) to 100 (slide 1), and the right
    // portrait's from 900 to 700. A slide of 0.5 puts the left one at x 0.
    s.Set(art.portrait0, static_cast<int>(p0 * 200.0f - 100.0f), 560);
    s.colour = WithAlpha(kWhite, p0 * a);
    s.Draw(bank);
  }
  if (p1 > 0.0f) {
    s.Set(art.portrait1, static_cast<int>(900.0f - p1 * 200.0f), 570);
    s.colour = WithAlpha(kWhite, p1 * a);
    s.Draw(bank);
  }
  // Speaker 2's glow, and the figure within it.
  constexpr float kFigureX = 400.0f, kFigureY = 160.0f;
  if (p2 > 0.0f) {
    // Both glow sizes grow with the slide, from 1 and 1.2 at 0 to 3 and 3.2 at 1. Point filtering
    // is then set again for the sprites that follow.
    DrawFigureGlow(kFigureX, kFigureY, 2.0f * p2 + 1.0f, 2.0f * p2 + 1.2f, a * p2 * 0.5f, time);
    SetPointFilters(true);
  }
  // The bubbles: a tail pointing towards the speaker and a frame grown to the text.
  struct Bubble {
    float rotation;
    float tailX, tailY;
    int frameY;
  };
  // One entry per speaker: the rotation of the tail sprite at its anchor point, and the height of
  // the bubble's frame.
  const Bubble bubbles[kSpeakers] = {
      {-kPi, 195.0f, 310.0f, 290}, {0.0f, 605.0f, 300.0f, 280}, {-kPi / 2.0f, 400.0f, 300.0f, 300}};
  for (int i = 0; i < speakerCount; ++i) {
    // A speaker with a negative stringId has nothing to say, so no bubble is drawn.
    if (speakers[i].stringId < 0) continue;
    const float b = speakers[i].bubbleAlpha * a;
    const D3DXVECTOR2 translation(bubbles[i].tailX, bubbles[i].tailY);
    D3DXMATRIX m;
    D3DXMatrixAffineTransformation2D(&m, 1.0f, nullptr, bubbles[i].rotation, &translation);
    g_pSprite->SetTransform(&m);
    s.Set(art.bubble, 0, 0);
    s.frame = 9;
    s.colour = WithAlpha(kWhite, b);
    s.Draw(bank);
    // The identity transform is restored before the frame so that only the tail is rotated.
    g_pSprite->SetTransform(&g_identityMatrix);
    // Height -1 is fine here, because DrawFrame measures the height from the text.
    DrawFrame(art.bubble, 195, bubbles[i].frameY, 410, -1, speakers[i].stringId, b);
  }
  // The bars and the figure bypass the sprite batch, so the bubbles are flushed first to lie
  // beneath them.
  g_pSprite->Flush();
  // The bars grow with the window alpha. At alpha 1 the top bar covers 0 to 60 and the bottom bar
  // 540 to 600; at alpha 0 the bottom bar lies at 600 to 660.
  DrawBar(0.0f, 60.0f * a);
  DrawBar(600.0f - 60.0f * a, 660.0f - 60.0f * a);
  if (p2 > 0.0f && device) {
    // The figure, scaled by its slide, in its glow.
    FigureRender(device, FigureWorldAt(kFigureX, kFigureY, p2, 0.0f));
  }
  // The prompt uses the highlight colour while g_tick1sClock is at least 0.75 and white otherwise.
  DrawStringGlyphs(3, 400, 560, art.dialoguePrompt,
                   WithAlpha(g_tick1sClock >= 0.75f ? kHighlight : kWhite, a), 2);
}

void CInterfaceManager::DrawFrame(int animation, int x, int y, int width, int height, int stringId,
                                  float alpha) {
  const CSpriteBank& bank = interfaceBank;
  const D3DCOLOR colour = WithAlpha(kWhite, alpha);
  CBitmapFont& font = g_fonts[3];
  // When text is given, the height argument is ignored and replaced by the wrapped height of the
  // text in font 3.
  if (stringId >= 0) {
    const GameString s = GetGameString(stringId);
    height = font.WrappedHeight(x, y, width, font.lineHeight, s.glyphs, s.length);
  }
  CSpriteInstance s;
  s.Set(animation, 0, 0);
  s.colour = colour;
  // The pieces are anchored to the box corners and edges: 0, 2, 6 and 8 at the corners, 1 and 7
  // tiled along the top and bottom, 3 and 5 down the sides, and the fill 4 drawn last over the
  // whole area.
  DrawFrameAt(s, bank, 0, x, y);
  TileFrameAt(s, bank, 1, x, y, width, -1);
  TileColumnAt(s, bank, 3, x, y, height);
  DrawFrameAt(s, bank, 6, x, y + height);
  TileFrameAt(s, bank, 7, x, y + height, width, -1);
  DrawFrameAt(s, bank, 8, x + width, y + height);
  DrawFrameAt(s, bank, 2, x + width, y);
  TileColumnAt(s, bank, 5, x + width, y, height);
  TileFrameAt(s, bank, 4, x, y, width, height);
  // The text is black at the frame's alpha and sits 5 pixels above the frame's top.
  if (stringId >= 0) DrawStringWrapped(3, x, y - 5, width, stringId, WithAlpha(0, alpha), nullptr, 9);
}

void CInterfaceManager::DrawFrameVariant(int animation, int x, int y, int width, int height, int stringId,
                                         float alpha) {
  const CSpriteBank& bank = interfaceBank;
  CSpriteInstance s;
  s.Set(animation, 0, 0);
  s.colour = WithAlpha(kWhite, alpha);
  // Frame 0 sets the corner size. The height of frame 1 and the width of frame 2 give the edge
  // depths, and the fill is inset by these.
  const SpriteBox corner = MeasureFrame(animation, 0);
  const int cw = corner.width, ch = corner.height;
  const int e1 = MeasureFrame(animation, 1).height, e2 = MeasureFrame(animation, 2).width;
  TileFrameAt(s, bank, 1, x + cw, y, width - 2 * cw, -1);
  TileColumnAt(s, bank, 2, x, y + ch, height - 2 * ch);
  TileFrameAt(s, bank, 1, x + cw, y + height - ch, width - 2 * cw, -1);
  TileColumnAt(s, bank, 2, x + width - cw, y + ch, height - 2 * ch);
  DrawFrameAt(s, bank, 0, x, y);
  DrawFrameAt(s, bank, 0, x + width - cw, y);
  DrawFrameAt(s, bank, 0, x, y + height - ch);
  DrawFrameAt(s, bank, 0, x + width - cw, y + height - ch);
  // The fill is laid in three strips so it stays out of the corners. Example: corners 16, edges 6,
  // box 200 x 100 give a middle strip 188 x 68 at x+6, y+16, plus strips 168 x 10 above and below
  // it.
  TileFrameAt(s, bank, 3, x + e2, y + ch, width - 2 * e2, height - 2 * ch);
  TileFrameAt(s, bank, 3, x + cw, y + e1, width - 2 * cw, ch - e1);
  TileFrameAt(s, bank, 3, x + cw, y + height - ch, width - 2 * cw, ch - e1);
  // Frame 4 is an ornament at the top centre, under a title in kTitleColour.
  DrawFrameAt(s, bank, 4, x + width / 2, y);
  if (stringId >= 0) DrawStringGlyphs(1, x + width / 2, y, stringId, WithAlpha(kTitleColour, alpha), 0x22);
}

void CInterfaceManager::DrawBand(int animation, int height, int stringId, float alpha) {
  const CSpriteBank& bank = interfaceBank;
  // The band is centred on y 300 across the full 800-pixel width. Example: height 100 puts the
  // edges at 250 and 350.
  const int c = 300 - height / 2;
  CSpriteInstance s;
  s.Set(animation, 0, 0);
  s.colour = WithAlpha(kWhite, alpha);
  TileFrameAt(s, bank, 2, 0, c, 800, height);
  TileFrameAt(s, bank, 1, 0, c, 800, -1);
  TileFrameAt(s, bank, 1, 0, 300 + height / 2, 800, -1);
  DrawFrameAt(s, bank, 0, 400, c);
  if (stringId >= 0) DrawStringGlyphs(1, 400, c, stringId, WithAlpha(kTitleColour, alpha), 0x22);
}

void CInterfaceManager::DrawHighScoreList(int leftX, int rightX, int y, float alpha, float rowsShown,
                                          int highlightedRow) {
  const InterfaceTables* t = GetInterfaceTables();
  if (!t) return;
  const int rows = HighScoreRows();
  // The whole part counts the full rows and the fraction sets how far the next row has faded in.
  // Example: 3.4 shows rows 0 to 2 and row 3 at 40% alpha.
  int n = static_cast<int>(std::floor(rowsShown));
  float f = rowsShown - static_cast<float>(n);
  // The role flag decides when the list counts as complete. With 10 rows and 9.5 shown, the flag
  // makes all 10 rows full; without it, row 9 is still fading at half alpha.
  const bool full =
      Roles().highScores.wholeAfterSecondLastRow ? rowsShown > static_cast<float>(rows - 1) : n > rows - 1;
  if (full) {
    n = rows;
    f = 0.0f;
  }
  if (n < 0) {
    n = 0;
    f = 0.0f;
  }
  CBitmapFont& font = g_fonts[1];
  const int lineHeight = font.lineHeight;
  const DWORD highlight = GetInterfaceArt().highlightColour;
  for (int i = 0; i < n; ++i) {
    // The highlighted row uses the highlight colour while g_tick1sClock is below 0.8. The fading
    // row below does not check the clock.
    const bool blink = i == highlightedRow && g_tick1sClock < 0.8f;
    const D3DCOLOR colour = WithAlpha(blink ? highlight : kWhite, alpha);
    // Names are drawn from leftX and values from rightX. Row i reads string i after the first name
    // or value.
    DrawStringGlyphs(1, leftX, y + i * lineHeight, t->firstHighScoreName + i, colour, 1);
    DrawStringGlyphs(1, rightX, y + i * lineHeight, t->firstHighScoreValue + i, colour, 4);
  }
  if (f > 0.0f) {
    // The next row fades in while shrinking from double size.
    const D3DCOLOR colour = WithAlpha(n == highlightedRow ? highlight : kWhite, alpha * f);
    const GameString name = GetGameString(t->firstHighScoreName + n);
    const GameString value = GetGameString(t->firstHighScoreValue + n);
    // The scale is 2 - f, so at f 0.25 the row is drawn at 1.75 times its size.
    font.DrawScaled(leftX, y + n * lineHeight, name.glyphs, name.length, colour, 1, 2.0f - f, nullptr);
    font.DrawScaled(rightX, y + n * lineHeight, value.glyphs, value.length, colour, 4, 2.0f - f, nullptr);
  }
}

void CInterfaceManager::ShowTooltip(int tooltip) {
  const TooltipRow* row = GetTooltipRow(tooltip);
  // An unknown tooltip becomes -1, which means hide.
  if (!row) tooltip = -1;
  // Asking again for the current tooltip changes nothing, so calling this every frame does not
  // restart it.
  if (tooltip == requestedTooltip) return;
  // The delay restarts only when no tooltip is visible, so moving straight from one tooltip to
  // another skips the wait.
  if (tooltipAlpha <= 0.0f) tooltipDelay = 1.0f;
  requestedTooltip = tooltip;
  if (tooltip < 0) return;
  tooltipScroll = 0.0f;
  shownTooltip = tooltip;
  tooltipScrollWait = 2.0f;
  tooltipStringId = row->stringId;
  int x = row->x, y = row->y, w = row->width, h = row->height;
  // An x of -1 centres the box on the 800-pixel width, and an h of -1 sizes it to the text plus
  // 10.
  if (x == -1) x = (800 - w) / 2;
  CBitmapFont& font = g_fonts[2];
  const GameString s = GetGameString(tooltipStringId);
  const int textHeight = font.WrappedHeight(x - 4, y - 4, w + 8, font.lineHeight, s.glyphs, s.length);
  if (h == -1) h = textHeight + 10;
  tooltipOverflows = 0;
  tooltipOverflow = 0.0f;
  // Text shorter than the box shrinks the box and moves it down by half the difference. Example:
  // text 40 high in h 50 gives y + 5 and h 40. Longer text is marked as overflowing by the excess,
  // for scrolling after tooltipScrollWait.
  if (textHeight < h) {
    y += (h - textHeight) / 2;
    h = textHeight;
  } else if (textHeight > h) {
    tooltipOverflows = 1;
    tooltipOverflow = static_cast<float>(textHeight - h);
  }
  // The box grows 4 pixels up and left and 8 right and down, matching the area the text was
  // measured in.
  tooltipBox = {x - 4, y - 4, x + w + 8, y + h + 8};
  tooltipWobble = 5.0f;
  tooltipWobblePhase = 0.0f;
}

void CInterfaceManager::ClearTooltip() {
  requestedTooltip = -1;
  // A zero alpha stops Render from drawing the tooltip at once, although shownTooltip still holds
  // the last tooltip.
  tooltipAlpha = 0.0f;
}
