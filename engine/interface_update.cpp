// The interface's per-frame update, the keyboard hooks and the tooltip timing.
#include "engine/bitmap_font.h"
#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/high_scores.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"
#include "engine/name_text.h"
#include "engine/sound_manager.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "engine/util.h"
#include "game_b/interface_figure.h"

namespace {

// Hover sets the low nibble and a press sets the high one. The piece states below (0x10, 0x20,
// 0x30) share no bit with kHoverBits, so a control left while in any of them sends no HoverLeft.
constexpr std::uint16_t kHoverBits = 0x000F;
constexpr std::uint16_t kPressedBits = 0x00F0;
constexpr std::uint16_t kFirstEnd = 0x10;
constexpr std::uint16_t kThumb = 0x20;
constexpr std::uint16_t kSecondEnd = 0x30;
// At 60 frames a second (dt about 0.0167) the clock runs 0.0167 → one step, 0.0067 left → next
// frame 0.0233 → two steps, 0.0033 left. That comes to about 100 steps a second, independent of
// frame rate.
constexpr float kRepeatStep = 0.01f;  // seconds between the steps of a held end piece
constexpr UINT kKeyBackspace = 8;
constexpr UINT kKeyEnter = 13;

// With unlessPlaying, a click sound 1 that is already playing is not started again. Without a
// sound manager nothing plays.
void PlayClick(bool unlessPlaying) {
  if (!g_pSoundManager) return;
  if (unlessPlaying && g_pSoundManager->IsPlaying(1)) return;
  g_pSoundManager->Play(1, 0);
}

// A name box is only edited when its text and glyph buffers exist and have the same size, so
// glyphCount indexes both alike.
bool IsNameBox(const CInterfaceControl* c) {
  return c->type == ControlType::NameBox && !c->glyphBuffer.empty() &&
         c->textBuffer.size() == c->glyphBuffer.size();
}

}  // namespace

void CInterfaceManager::Update(float dt, double /*time*/) {
  UpdateWindows(dt);
  caretClock += dt;
  if (caretClock > 0.5f) caretClock -= 0.5f;
  if (!UpdateInput(dt)) return;
  UpdateTooltip(dt);
}

void CInterfaceManager::UpdateWindows(float dt) {
  // Cleared each frame and set again by any window still asking to dim the screen, so the dimmer
  // goes when the last such window is removed.
  dimming = 0;
  // The windows are visited from the top down. The handler may open, close and even remove
  // windows while a timed window reports, so each window is looked up again by its serial.
  std::vector<std::uint64_t> order;
  order.reserve(windows.size());
  // The list's last window is the top one, so reversing gives top-down order.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) order.push_back((*it)->serial);
  for (const std::uint64_t serial : order) {
    CInterfaceWindow* w = WindowBySerial(serial);
    if (!w) continue;
    if (w->dimsScreen) dimming = 1;
    if (w->timed) {
      w->secondsLeft -= dt;
      if (w->secondsLeft <= 0.0f) {
        // Cleared before the event so TimedOut is sent once, even if the handler keeps the window.
        w->timed = 0;
        Send(InterfaceEventKind::TimedOut, -1, w->id, 0);
        w = WindowBySerial(serial);
        if (!w) continue;
      }
    }
    // The slide offset is scaled by EaseInOut(1 - slideProgress), so the window position follows
    // progress from 0 to 1 around its base point.
    auto slideTo = [](CInterfaceWindow* win) {
      const float e = EaseInOut(1.0f - win->slideProgress);
      win->MoveTo(static_cast<int>(win->baseX + win->slideDx * e),
                  static_cast<int>(win->baseY + win->slideDy * e));
    };
    if (!w->closing) {
      if (w->sliding && w->slideIn && w->slideProgress < 1.0f) {
        // Both slides and fades run at 2 per second: half a second from end to end.
        w->slideProgress += 2.0f * dt;
        if (w->slideProgress >= 1.0f) {
          w->slideProgress = 1.0f;
          w->sliding = 0;
        }
        slideTo(w);
      }
      if (w->fading != 0.0f && w->fadeIn && w->alpha < 1.0f) {
        w->alpha += 2.0f * dt;
        w->drawAlpha = w->alpha;
        if (w->alpha >= 1.0f) {
          w->alpha = 1.0f;
          w->drawAlpha = 1.0f;
          // Input goes back to the top window only once fading returns to 0 (see UpdateInput).
          w->fading = 0.0f;
        }
      }
    } else {
      // A closing window is removed on the first frame in which neither a slide nor a fade ran. A
      // fade that reaches 0 therefore removes the window one frame later.
      bool slid = false;
      if (w->slideOut && w->slideProgress > 0.0f) {
        w->slideProgress -= 2.0f * dt;
        if (w->slideProgress < 0.0f) {
          w->slideProgress = 0.0f;
          w->sliding = 0;
        }
        slideTo(w);
        slid = true;
      }
      if (w->fadeOut && w->alpha > 0.0f) {
        w->alpha -= 2.0f * dt;
        w->drawAlpha = w->alpha;
        if (w->alpha < 0.0f) {
          w->alpha = 0.0f;
          w->drawAlpha = 0.0f;
        }
        // Kept at 1 through the fade-out so the closing window takes no input.
        w->fading = 1.0f;
      } else if (!slid) {
        RemoveWindow(w);
      }
    }
  }
}

// Only the top input window takes input. Returns false as soon as a control has sent an event or
// changed state in a way that ends this frame's input; the rest of the controls and the tooltip
// then wait for the next frame.
bool CInterfaceManager::UpdateInput(float dt) {
  CInterfaceWindow* top = topInputWindow;
  if (!top || g_transitionRunning || top->closing || top->fading != 0.0f) return true;
  int dx = 0, dy = 0;
  // The drag delta only counts under button state 2, the one in which drags and held end pieces
  // run. The last position is recorded only on frames that get this far.
  if (g_leftButton == 2) {
    dx = g_mouseX - previousMouseX;
    dy = g_mouseY - previousMouseY;
  }
  previousMouseX = g_mouseX;
  previousMouseY = g_mouseY;
  const std::uint64_t serial = top->serial;
  // By index: the handler may open windows (the list grows) while controls are visited; the
  // window's own control list never changes while it lives.
  for (std::size_t i = 0; i < top->controls.size(); ++i) {
    CInterfaceControl* c = top->controls[i];
    if (c->disabled) continue;
    if (!UpdateControl(top, serial, c, dx, dy, dt)) return false;
  }
  return true;
}

// Steps the value by delta, clamped to 0..maximum. Returns false when the caller must stop
// visiting controls: always after an event when endOnEvent is set, otherwise only if the handler
// removed the window.
bool CInterfaceManager::ScrollStep(CInterfaceWindow* window, std::uint64_t serial, CInterfaceControl* c,
                                   int delta, bool endOnEvent) {
  // At 0 going down, or at maximum going up, nothing changes and no event is sent.
  const bool moves = delta < 0 ? c->value != 0 : c->value < c->maximum;
  if (!moves) return true;
  c->value += delta;
  if (c->value > c->maximum) c->value = c->maximum;
  if (c->value < 0) c->value = 0;
  c->normalisedValue = c->maximum > 0 ? static_cast<float>(c->value) / static_cast<float>(c->maximum) : 0.0f;
  // An unlinked bar reports each step. A linked bar instead rescales its value onto the linked
  // control's range: value 3 of 10 with a linked maximum of 200 gives 60.
  if (c->linkedControlId == -1) {
    Send(InterfaceEventKind::ScrollStepped, c->id, window->id, 0);
    if (endOnEvent) return false;
    return WindowBySerial(serial) != nullptr;
  }
  CInterfaceControl* linked = FindControl(c->linkedControlId);
  if (linked && c->maximum > 0)
    linked->value = static_cast<int>(static_cast<float>(c->value) * static_cast<float>(linked->maximum) /
                                     static_cast<float>(c->maximum));
  return true;
}

bool CInterfaceManager::UpdateControl(CInterfaceWindow* window, std::uint64_t serial, CInterfaceControl* c,
                                      int dx, int dy, float dt) {
  if (c->type == ControlType::HighScoreList) {
    // normalisedValue counts the rows revealed so far, at 6 rows a second. Ten rows take about 1.7
    // s.
    const float rows = static_cast<float>(HighScoreRows());
    c->normalisedValue += 6.0f * dt;
    if (c->normalisedValue > rows) c->normalisedValue = rows;
  }
  // The figure and the dialogue advance every frame, whether or not the mouse is over them. The
  // dialogue waits until its window has faded in completely.
  if (c->type == ControlType::MorpherView) FigureUpdate(dt);
  if (c->type == ControlType::Dialogue && window->drawAlpha >= 1.0f) {
    if (!DialogueStep(window, c, dt)) return false;
  }
  const bool hit = IsMouseInRect(c->x, c->y, c->width, c->height);
  const bool dragged = dragging && dragId == c->id;

  // If the mouse was hovering here, leaving clears the state and sends HoverLeft. The shown
  // tooltip is dropped only if it belongs to this control.
  if (!hit && !dragged) {
    if (c->stateFlags & kHoverBits) {
      c->stateFlags = 0;
      const int tooltip = c->tooltip;  // read before the handler runs
      Send(InterfaceEventKind::HoverLeft, c->id, window->id, 0);
      if (requestedTooltip == tooltip) requestedTooltip = -1;
      return false;
    }
    c->stateFlags = 0;
    // The glow falls at 4 per second, so it drains from full in a quarter second.
    c->hoverGlow -= 4.0f * dt;
    if (c->hoverGlow < 0.0f) c->hoverGlow = 0.0f;
    return true;
  }

  if (g_leftButton == 1 || g_leftButton == 2) {
    // While a thumb is being dragged, other controls keep their state flags.
    if (!dragging) c->stateFlags = kPressedBits;
    if (g_leftButton == 1) {
      PlayClick(true);
      if (c->type == ControlType::List) {
        const RECT& r = c->textRect;
        // Fonts outside 0..3 fall back to font 1.
        const CBitmapFont& font = g_fonts[c->font >= 0 && c->font < 4 ? c->font : 1];
        if (IsMouseInRect(r.left, r.top, r.right - r.left, r.bottom - r.top) && font.lineHeight > 0) {
          // value is the list's scroll offset. With offset 30, the mouse 50 px below the text top
          // and 20 px lines, the row is 80 / 20 = 4. Clicking the row already chosen sends
          // nothing.
          const int row = (c->value + g_mouseY - r.top) / font.lineHeight;
          if (row >= 0 && row < c->rowCount && row != c->selectedRow) {
            c->selectedRow = row;
            Send(InterfaceEventKind::ListRowChosen, c->id, window->id, row);
            if (!WindowBySerial(serial)) return false;
          }
        }
      } else if (c->type == ControlType::ScrollBar) {
        // The first end piece is the top-left box of the bar, the second the bottom box. Stepping
        // from the first end ends the frame's input whenever an event goes out.
        if (IsMouseInRect(c->x, c->y, c->leftWidth, c->leftHeight)) {
          c->stateFlags = kFirstEnd;
          if (!ScrollStep(window, serial, c, -1, true)) return false;
        } else if (IsMouseInRect(c->x, c->y + c->height - c->rightHeight, c->rightWidth, c->rightHeight)) {
          c->stateFlags = kSecondEnd;
          if (!ScrollStep(window, serial, c, 1, false)) return false;
        }
      } else if (c->type == ControlType::Slider) {
        int delta = 0;
        if (IsMouseInRect(c->x, c->y, c->leftWidth, c->leftHeight)) {
          if (c->value != 0) delta = -1;
        } else if (IsMouseInRect(c->x + c->width - c->rightWidth, c->y, c->rightWidth, c->rightHeight)) {
          if (c->value < c->maximum) delta = 1;
        }
        if (delta != 0) {
          c->StepValue(delta);
          Send(InterfaceEventKind::SliderMoved, c->id, window->id, 0);
          if (!WindowBySerial(serial)) return false;
        }
      }
    }
    if (g_leftButton == 2 && (c->type == ControlType::ScrollBar || c->type == ControlType::Slider)) {
      const bool vertical = c->type == ControlType::ScrollBar;
      // value is the thumb's pixel offset past the first end piece. A bar at y 100 with a 16 px
      // top piece and value 40 puts the thumb at y 156.
      const int thumbX = vertical ? c->x : c->x + c->leftWidth + c->value;
      const int thumbY = vertical ? c->y + c->leftHeight + c->value : c->y;
      const bool onThumb = IsMouseInRect(thumbX, thumbY, c->thumbWidth, c->thumbHeight);
      if ((!dragging && onThumb) || dragged) {
        dragging = 1;
        dragId = c->id;
        c->stateFlags = kThumb;
        // The thumb follows only while the mouse is past its centre line in the direction of motion.
        const int centre = vertical ? thumbY + c->thumbHeight / 2 : thumbX + c->thumbWidth / 2;
        const int motion = vertical ? dy : dx;
        const int mouse = vertical ? g_mouseY : g_mouseX;
        // Moving down 3 px with the mouse at or below the thumb centre steps by 3. A linked list
        // follows in integers: value 30 of 60 with a linked maximum of 200 gives 100.
        if ((motion > 0 && mouse >= centre) || (motion < 0 && mouse <= centre)) {
          if (c->StepValue(motion)) {
            if (vertical) {
              CInterfaceControl* linked =
                  c->linkedControlId == -1 ? nullptr : FindControl(c->linkedControlId);
              if (linked && c->maximum > 0) linked->value = linked->maximum * c->value / c->maximum;
            } else {
              Send(InterfaceEventKind::SliderMoved, c->id, window->id, 0);
              if (!WindowBySerial(serial)) return false;
            }
          }
        }
      } else if (!dragging) {
        // Holding an end piece repeats its step at kRepeatStep intervals; the clock carries over
        // between frames.
        int delta = 0;
        if (IsMouseInRect(c->x, c->y, c->leftWidth, c->leftHeight)) {
          c->stateFlags = kFirstEnd;
          delta = -1;
        } else if (vertical
                       ? IsMouseInRect(c->x, c->y + c->height - c->rightHeight, c->rightWidth, c->rightHeight)
                       : IsMouseInRect(c->x + c->width - c->rightWidth, c->y, c->rightWidth,
                                       c->rightHeight)) {
          c->stateFlags = kSecondEnd;
          delta = 1;
        }
        if (delta != 0) {
          arrowRepeatClock += dt;
          while (arrowRepeatClock > kRepeatStep) {
            arrowRepeatClock -= kRepeatStep;
            if (vertical) {
              if (!ScrollStep(window, serial, c, delta, false)) return false;
            } else if (c->StepValue(delta)) {
              Send(InterfaceEventKind::SliderMoved, c->id, window->id, 0);
              if (!WindowBySerial(serial)) return false;
            }
          }
        }
      }
    }
    return true;
  }

  if (g_leftButton == 3) {
    // A release ends any drag and repeat. A check box toggles before its event is sent. A button
    // or image hides its tooltip at once instead of fading it.
    arrowRepeatClock = 0.0f;
    dragging = 0;
    dragId = -1;
    if (c->type == ControlType::CheckBox) {
      c->checked = c->checked ? 0 : 1;
      Send(InterfaceEventKind::CheckToggled, c->id, window->id, 0);
      return false;
    }
    if (c->type == ControlType::Button || c->type == ControlType::Image) {
      Send(InterfaceEventKind::Clicked, c->id, window->id, 0);
      tooltipAlpha = 0.0f;
      requestedTooltip = -1;
      return false;
    }
    if (c->type == ControlType::CounterButton) return CounterReleased(window, serial, c);
    return true;
  }

  if (g_leftButton == 0 && hit) {
    // On the first hovered frame the tooltip is requested and input ends. On later frames the glow
    // rises at 4 per second up to 1.
    if (!(c->stateFlags & kHoverBits)) {
      c->stateFlags = kHoverBits;
      ShowTooltip(c->tooltip);
      return false;
    }
    c->hoverGlow += 4.0f * dt;
    if (c->hoverGlow > 1.0f) c->hoverGlow = 1.0f;
  }
  return true;
}

// An answer of 0 accepts the press. The count rises by one and the button is disabled on reaching
// kCounterMaximum. Always ends the frame's input.
bool CInterfaceManager::CounterReleased(CInterfaceWindow* window, std::uint64_t serial,
                                        CInterfaceControl* c) {
  const int answer = Send(InterfaceEventKind::CounterPressed, c->id, window->id, c->value);
  // The handler may have removed the window with the control.
  if (answer == 0 && WindowBySerial(serial)) {
    if (c->value < kCounterMaximum) ++c->value;
    if (c->value >= kCounterMaximum) {
      c->value = kCounterMaximum;
      c->disabled = 1;
    }
  }
  tooltipAlpha = 0.0f;
  requestedTooltip = -1;
  return false;
}

// Portraits slide and bubbles fade at 3 per second toward 0 or 1. c->value is the position in the
// dialogue row, two entries per line. A click at position 0 reads the speaker from entry 0 and the
// string from entry 1, then moves to 2.
bool CInterfaceManager::DialogueStep(CInterfaceWindow* window, CInterfaceControl* c, float dt) {
  const float s = 3.0f * dt;
  auto toward = [s](float v, bool up) {
    v += up ? s : -s;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
  };
  bool allZero = true;
  const int speakerCount = DialogueSpeakerCount();
  for (int i = 0; i < speakerCount; ++i) {
    Speaker& sp = speakers[i];
    sp.portraitSlide = toward(sp.portraitSlide, sp.active != 0);
    sp.bubbleAlpha = toward(sp.bubbleAlpha, currentSpeaker == i && sp.stringId >= 0);
    if (sp.portraitSlide != 0.0f || sp.bubbleAlpha != 0.0f) allZero = false;
  }
  // The figure of speaker 2 moves while it is in view.
  if (speakerCount > 2 && speakers[2].portraitSlide > 0.0f) FigureUpdate(dt);
  // The window closes only once the row's end marker is reached and every portrait and bubble has
  // faded to zero.
  if (allZero && DialogueEntry(c, c->value) == -2) {
    window->closing = 1;
    return false;
  }
  if (g_leftButton == 1) {
    const int next = DialogueEntry(c, c->value);
    if (next == -2) {
      // Deactivating all speakers slides the portraits out and fades the bubbles. Later frames
      // then meet the closing check above.
      currentSpeaker = -1;
      for (Speaker& sp : speakers) sp.active = 0;
      return false;
    }
    c->value += 1;
    const int stringId = DialogueEntry(c, c->value);
    c->value += 1;
    speakers[next].active = 1;
    speakers[next].stringId = stringId;
    currentSpeaker = next;
  }
  return true;
}

void CInterfaceManager::UpdateTooltip(float dt) {
  // With no request, the tooltip fades at 4 per second and is forgotten at zero.
  if (requestedTooltip < 0) {
    if (tooltipAlpha > 0.0f) {
      tooltipAlpha -= 4.0f * dt;
      if (tooltipAlpha < 0.0f) {
        tooltipAlpha = 0.0f;
        shownTooltip = -1;
      }
    }
    return;
  }
  // After the delay, the wobble decays at 20 per second while the box fades in over a quarter
  // second.
  if (tooltipDelay > 0.0f) {
    tooltipDelay -= dt;
    return;
  }
  if (tooltipWobble > 0.0f) {
    tooltipWobblePhase += 20.0f * dt;
    tooltipWobble -= 20.0f * dt;
    if (tooltipWobble < 0.0f) tooltipWobble = 0.0f;
  }
  tooltipAlpha += 4.0f * dt;
  if (tooltipAlpha > 1.0f) tooltipAlpha = 1.0f;
  // Overflowing text scrolls 6 per second to its end, holds 2 s, then jumps back to 0. An overflow
  // of 30 scrolls for 5 s.
  if (tooltipOverflows) {
    if (tooltipScrollWait > 0.0f) {
      tooltipScrollWait -= dt;
      if (tooltipScrollWait <= 0.0f) tooltipScroll = 0.0f;
    } else {
      tooltipScroll += 6.0f * dt;
      if (tooltipScroll >= tooltipOverflow) {
        tooltipScroll = tooltipOverflow;
        tooltipScrollWait = 2.0f;
      }
    }
  }
}

void CInterfaceManager::OnChar(WCHAR character) {
  // Characters below '0', those that are not alphanumeric in the locale, and those that map to the
  // space or line-break glyph are refused.
  if (character < u'0' || !IsAlphanumericInLocale(character)) return;
  const WORD glyph = g_pStringTable ? g_pStringTable->CharToGlyph(character) : kGlyphSpace;
  if (glyph == kGlyphSpace || glyph == kGlyphLineBreak) return;
  const int maxName = Edition().maxNameLength;
  // Every name box of every window takes the character, not only one in the top window. With a
  // 16-entry buffer and a maximum of 12, at most 12 characters are stored.
  for (CInterfaceWindow* w : windows) {
    for (CInterfaceControl* c : w->controls) {
      if (!IsNameBox(c)) continue;
      const int capacity = static_cast<int>(c->glyphBuffer.size()) - 1;  // one entry stays free
      if (c->glyphCount < 0 || c->glyphCount >= maxName || c->glyphCount >= capacity) continue;
      c->textBuffer[static_cast<std::size_t>(c->glyphCount)] = character;
      c->glyphBuffer[static_cast<std::size_t>(c->glyphCount)] = glyph;
      ++c->glyphCount;
      PlayClick(false);
    }
  }
}

// Backspace removes the last character of every name box. Enter sends Clicked with kEnterControlId
// once for each name box in a window, visiting windows from the bottom up.
void CInterfaceManager::OnKey(UINT virtualKey) {
  if (virtualKey != kKeyBackspace && virtualKey != kKeyEnter) return;
  // Enter reaches the handler, which may open windows or remove them: the windows are visited
  // from a copy of the list and looked up again after each event.
  std::vector<std::uint64_t> order;
  order.reserve(windows.size());
  for (CInterfaceWindow* w : windows) order.push_back(w->serial);
  for (const std::uint64_t serial : order) {
    CInterfaceWindow* w = WindowBySerial(serial);
    for (std::size_t i = 0; w && i < w->controls.size(); ++i) {
      CInterfaceControl* c = w->controls[i];
      if (!IsNameBox(c)) continue;
      if (virtualKey == kKeyBackspace) {
        if (c->glyphCount > 0 && c->glyphCount <= static_cast<int>(c->glyphBuffer.size())) {
          --c->glyphCount;
          // The freed slots go back to their blank values: text 0, glyph space.
          c->textBuffer[static_cast<std::size_t>(c->glyphCount)] = 0;
          c->glyphBuffer[static_cast<std::size_t>(c->glyphCount)] = kGlyphSpace;
        }
      } else {
        Send(InterfaceEventKind::Clicked, kEnterControlId, w->id, 0);
        w = WindowBySerial(serial);
      }
    }
  }
}
