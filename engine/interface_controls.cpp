// Building a window's controls from its layout table.
#include "engine/bitmap_font.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"
#include "engine/string_table.h"
#include "game_b/interface_figure.h"

namespace {

constexpr int kRecordInts = 7;  // type, id, x, y, width, height, string id

// Only indices 0 to 3 name one of g_fonts. Any other index yields null, which the two measures
// below turn into 0.
CBitmapFont* FontAt(int index) {
  return index >= 0 && index < 4 ? &g_fonts[index] : nullptr;
}

// Wrapped height of a string in a font at a width (0 for a font that does not exist).
int WrappedStringHeight(int font, int x, int y, int width, int stringId) {
  CBitmapFont* f = FontAt(font);
  if (!f) return 0;
  const GameString s = GetGameString(stringId);
  return f->WrappedHeight(x, y, width, f->lineHeight, s.glyphs, s.length);
}

int StringRunWidth(int font, int stringId) {
  CBitmapFont* f = FontAt(font);
  if (!f) return 0;
  const GameString s = GetGameString(stringId);
  return f->RunWidth(s.glyphs, s.length);
}

}  // namespace

// Measures one frame through a temporary sprite placed at 0,0, so that no control's own sprite is
// touched.
SpriteBox CInterfaceManager::MeasureFrame(int animation, int frame) const {
  CSpriteInstance s;
  s.Set(animation, 0, 0);
  s.frame = frame;
  SpriteBox box;
  s.FrameBox(&box, interfaceBank);
  return box;
}

// The scroll-bar measures: the scroll-bar animation (game A 16), the thumb from `thumbFrame`, top piece frame
// 0, bottom piece frame 7; the thumb's travel is the maximum.
void CInterfaceManager::MeasureScrollBar(CInterfaceControl* c, int thumbFrame) const {
  const int animation = GetInterfaceArt().scrollBar;
  c->animation = animation;
  const SpriteBox thumb = MeasureFrame(animation, thumbFrame), top = MeasureFrame(animation, 0),
                  bottom = MeasureFrame(animation, 7);
  c->thumbWidth = thumb.width;
  c->thumbHeight = thumb.height;
  c->width = thumb.width;
  c->leftWidth = top.width;
  c->leftHeight = top.height;
  c->rightWidth = bottom.width;
  c->rightHeight = bottom.height;
  // The thumb's travel is the bar's height minus the thumb and both end pieces. For example, a
  // 200-pixel bar with a 20-pixel thumb and 10-pixel ends leaves 160. A bar too short for its
  // pieces gets 0.
  c->maximum = c->height - c->thumbHeight - c->leftHeight - c->rightHeight;
  if (c->maximum < 0) c->maximum = 0;
}

// Builds a scroll bar that is not listed in the layout table: id 0, no string, tied to linkedId.
// The caller sets its x after measuring and adds it to the window's list.
CInterfaceControl* CInterfaceManager::MakeScrollBar(int linkedId, int x, int y, int height, int thumbFrame) {
  auto* c = new CInterfaceControl;
  c->type = ControlType::ScrollBar;
  c->id = 0;
  c->linkedControlId = linkedId;
  c->x = x;
  c->y = y;
  c->height = height;
  c->stringId = -1;
  MeasureScrollBar(c, thumbFrame);
  return c;
}

void CInterfaceManager::BuildControls(CInterfaceWindow* window, const int* table, int length) {
  // Records start after the table's first three ints, which this loop does not read. Each record
  // is seven ints followed by its type's extras.
  int i = 3;
  while (i < length) {
    if (table[i] == ControlType::End) break;
    const int type = TableControlType(table[i]);
    const int extras = ControlExtraCount(type);
    // An unknown type cannot be stepped over, and a record that would run past the end of the
    // table is not read.
    if (extras < 0 || length - i < kRecordInts + extras) break;
    auto* c = new CInterfaceControl;
    c->type = type;
    c->id = table[i + 1];
    // Layout coordinates are relative to the window. The control stores screen positions by adding
    // the window's origin.
    c->x = table[i + 2] + window->x;
    c->y = table[i + 3] + window->y;
    c->width = table[i + 4];
    c->height = table[i + 5];
    c->stringId = table[i + 6];
    c->stateFlags = 0;
    c->glyphCount = c->stringId >= 0 ? GetGameString(c->stringId).length : 0;
    // Every path through CompleteControl adds c to window->controls exactly once, so c ends up
    // held by the window's list.
    CompleteControl(window, c, table + i + kRecordInts);
    i += kRecordInts + extras;
  }
}

void CInterfaceManager::StartDialogue(CInterfaceControl* c) {
  // All speakers are cleared before the first entry is read, so a dialogue that cannot start
  // leaves nobody speaking and currentSpeaker at -1.
  for (Speaker& s : speakers) s = Speaker{};
  currentSpeaker = -1;
  c->value = 0;
  c->normalisedValue = 0.0f;
  const int speaker = DialogueEntry(c, 0);
  if (speaker < 0 || speaker >= DialogueSpeakerCount()) return;  // an empty or broken row: nobody speaks
  const int stringId = DialogueEntry(c, 1);
  // Entry 0 names the speaker and entry 1 their string. The value then becomes 2, just past the
  // pair read.
  c->value = 2;
  speakers[speaker].active = 1;
  speakers[speaker].stringId = stringId;
  currentSpeaker = speaker;
}

int CInterfaceManager::DialogueEntry(const CInterfaceControl* c, int index) const {
  const InterfaceTables* t = GetInterfaceTables();
  const int* row = GetDialogueRow(c->stringId);
  // Missing tables, no row for the control's string id, or an index outside the row all give -2.
  // That is below every speaker index, so StartDialogue treats it as nobody.
  if (!t || !row || index < 0 || index >= t->dialogueRowLength) return -2;
  // Speaker places (even indices) that name no speaker end the dialogue.
  const int v = row[index];
  // Odd indices hold string ids and are returned as stored.
  if (index % 2 == 0 && (v < 0 || v >= DialogueSpeakerCount())) return -2;
  return v;
}

void CInterfaceManager::CompleteControl(CInterfaceWindow* window, CInterfaceControl* c, const int* extras) {
  auto& list = window->controls;
  const InterfaceArt& art = GetInterfaceArt();
  switch (c->type) {
    case ControlType::Button:
    case ControlType::SecondStyleButton: {
      c->tooltip = extras[0];
      c->animation = c->type == ControlType::SecondStyleButton ? 1 : 0;
      // Both button styles become a plain Button, and the style survives only in the animation (1
      // for the second style, 0 for the first).
      c->type = ControlType::Button;
      const int a = c->animation;
      const SpriteBox middle = MeasureFrame(a, 1), left = MeasureFrame(a, 0), right = MeasureFrame(a, 2);
      c->height = middle.height;
      c->leftWidth = left.width;
      c->leftHeight = left.height;
      c->rightWidth = right.width;
      c->rightHeight = right.height;
      if (c->width == -1) {
        // A width of -1 fits the text: the label's run in font 1, plus both end pieces, plus 30.
        // The table's x is then taken as the centre. For example, a text of 100 with 10-pixel ends
        // gives 150, and x moves left by 75.
        c->width = StringRunWidth(1, c->stringId) + c->leftWidth + c->rightWidth + 30;
        c->x -= c->width / 2;
      }
      break;
    }
    case ControlType::Band:
    case ControlType::FramedBox:
    case ControlType::Dimmer:
      break;
    case ControlType::Panel:
      if (c->width == -1) c->width = 250;
      if (c->height == -1) c->height = 200;
      break;
    case ControlType::ScrollBar:
      // A listed scroll bar takes its linked id from its extras and its thumb from frame 4.
      c->linkedControlId = extras[0];
      if (c->height == -1) c->height = 200;
      MeasureScrollBar(c, 4);
      break;
    case ControlType::Label:
      c->font = extras[0];
      c->flags = extras[1];
      // A label with no width gets no size at all. A label with a width but no height takes the
      // height of its wrapped text.
      if (c->width <= 0) {
        c->width = 0;
        c->height = 0;
      } else if (c->height <= 0) {
        c->height = WrappedStringHeight(c->font, c->x, c->y, c->width, c->stringId);
      }
      break;
    case ControlType::Slider: {
      if (c->width == -1) c->width = 100;
      const int a = art.slider;
      c->animation = a;
      const SpriteBox knob = MeasureFrame(a, 4), track = MeasureFrame(a, 3);
      const SpriteBox left = MeasureFrame(a, 0), right = MeasureFrame(a, 7);
      c->thumbWidth = knob.width;
      c->thumbHeight = knob.height;
      c->height = track.height;
      c->leftWidth = left.width;
      c->leftHeight = left.height;
      c->rightWidth = right.width;
      c->rightHeight = right.height;
      c->maximum = c->width - c->thumbWidth - c->rightWidth - c->leftWidth;
      if (c->maximum < 0) c->maximum = 0;
      break;
    }
    case ControlType::TextBox:
    case ControlType::TextBoxAlt: {
      c->font = extras[0];
      // A text box with no string has no scroll range. It is added at the end of the switch like
      // the plain types.
      if (c->stringId == -1) {
        c->maximum = 0;
        break;
      }
      const int textHeight = WrappedStringHeight(c->font, c->x, c->y, c->width, c->stringId);
      bool confirm = false;
      // A height of -1 fits the text plus 2. A height of -2 fits the text plus 30 and asks for the
      // confirm image below it.
      if (c->height == -1) {
        c->height = textHeight + 2;
      } else if (c->height == -2) {
        c->height = textHeight + 30;
        confirm = true;
      }
      c->textRect = {c->x, c->y, c->x + c->width, c->y + c->height};
      // When the text is taller than the box, a bar is placed along the right edge and the text
      // width shrinks by the bar's end-piece width plus 7. The text is then wrapped again at that
      // width, so the range is the new overflow. For example, re-wrapped text 300 high in a box
      // 200 high gives a range of 100.
      if (textHeight > c->height) {
        CInterfaceControl* bar = MakeScrollBar(c->id, 0, c->y, c->height, 4);
        bar->x = c->x + c->width - bar->leftWidth;
        // The bar is added before its text box, so it comes earlier in the window's list.
        list.push_back(bar);
        c->width -= bar->leftWidth + 7;
        c->textRect = {c->x, c->y, c->x + c->width, c->y + c->height};
        c->maximum = WrappedStringHeight(c->font, c->x, c->y, c->width, c->stringId) - c->height;
        if (c->maximum < 0) c->maximum = 0;
      } else {
        c->maximum = 0;
      }
      list.push_back(c);
      if (confirm) {
        auto* image = new CInterfaceControl;
        image->type = ControlType::Image;
        image->id = art.confirmImageId;
        image->animation = art.confirmImage;
        image->stringId = -1;
        image->tooltip = -1;
        CSpriteInstance s;
        s.Set(art.confirmImage, 0, 0);
        image->width = s.Width(interfaceBank);
        image->height = s.Height(interfaceBank);
        // The image is centred on the box's right edge, moved 8 pixels right and placed 8 pixels
        // below the text.
        image->x = c->x + c->width - image->width / 2 + 8;
        image->y = c->y + textHeight + 8;
        list.push_back(image);
      }
      // The box and its extras are already in the list, so the common push at the end is skipped.
      return;
    }
    case ControlType::NameBox: {
      if (c->width == -1) c->width = 64;
      const int a = art.nameBox;
      c->animation = a;
      const SpriteBox middle = MeasureFrame(a, 1), left = MeasureFrame(a, 0), right = MeasureFrame(a, 2);
      c->height = middle.height;
      c->leftWidth = left.width;
      c->leftHeight = left.height;
      c->rightWidth = right.width;
      c->rightHeight = right.height;
      const int maxName = Edition().maxNameLength;
      // The buffers hold the longest name plus one entry. A negative name length counts as 0,
      // leaving one entry.
      const std::size_t size = static_cast<std::size_t>(maxName > 0 ? maxName : 0) + 1;
      c->textBuffer.assign(size, 0);
      c->glyphBuffer.assign(size, kGlyphSpace);
      c->glyphCount = 0;
      break;
    }
    case ControlType::CheckBox: {
      c->tooltip = extras[0];
      c->checked = 0;
      const SpriteBox box = MeasureFrame(art.checkBox, 0);
      c->width = box.width;
      c->height = box.height;
      break;
    }
    case ControlType::List: {
      c->font = 1;
      c->selectedRow = 0;
      if (c->width == -1) c->width = 250;
      if (c->height == -1) c->height = 200;
      if (c->stringId == -1) {
        c->maximum = 0;
        break;
      }
      c->textRect = {c->x, c->y, c->x + c->width, c->y + c->height};
      const int textHeight = WrappedStringHeight(1, c->x, c->y, c->width, c->stringId);
      if (textHeight > c->height) {
        // A list's bar reaches 10 pixels above and below the list and sits 5 pixels further right
        // than a text box's bar. The range adds those 10 pixels of margin to the overflow.
        CInterfaceControl* bar = MakeScrollBar(c->id, 0, c->y - 10, c->height + 20, 5);
        bar->x = c->x + c->width - bar->leftWidth + 5;
        list.push_back(bar);
        c->width -= bar->width;
        c->textRect = {c->x, c->y, c->x + c->width, c->y + c->height};
        c->maximum = WrappedStringHeight(1, c->x, c->y, c->width, c->stringId) + 10 - c->height;
        if (c->maximum < 0) c->maximum = 0;
      } else {
        c->maximum = 0;
      }
      break;
    }
    case ControlType::Image: {
      c->animation = extras[0];
      c->tooltip = extras[1];
      CSpriteInstance s;
      s.Set(c->animation, 0, 0);
      c->width = s.Width(interfaceBank);
      c->height = s.Height(interfaceBank);
      c->disabled = 0;
      break;
    }
    case ControlType::Arrow:
      c->flags = extras[0];
      if (c->width == -1) c->width = 100;
      if (c->height == -1) c->height = 0;
      // The width and height fields carry the arrow's second point. It is made absolute with the
      // window's origin like x and y, and its defaults (100 and 0) are relative to the window.
      c->width += window->x;
      c->height += window->y;
      break;
    case ControlType::Dialogue:
      StartDialogue(c);
      // The dialogue is added before the figure is posed. The return skips the common push so it
      // is not added twice.
      list.push_back(c);
      if (Roles().shellRules.dialoguePosesFigure) FigureSetFramePair(0, 5);
      return;
    case ControlType::MorpherView:
      FigureSetFramePair(0, 5);
      break;
    case ControlType::CounterButton: {
      c->tooltip = extras[0];
      // The width field holds the start count; from 4 on there is nothing left to count.
      c->value = c->width;
      // The counter starts from the layout's width field, and the control's real width is measured
      // only after it has been read.
      if (c->value >= kCounterMaximum) c->disabled = 1;
      c->animation = art.counterButton;
      c->sprite.Set(art.counterButton, c->x, c->y);
      const SpriteBox face = MeasureFrame(art.counterButton, 1);
      c->width = face.width;
      c->height = face.height;
      break;
    }
    case ControlType::HighScoreList:
      c->normalisedValue = 0.0f;
      break;
    case ControlType::WindowBackground: {
      const SpriteBox picture = MeasureFrame(art.windowBackground, 0);
      c->width = picture.width;
      // The width always comes from the background picture. The height comes from it only when the
      // table gives -1.
      if (c->height == -1) c->height = picture.height;
      break;
    }
    default:
      break;
  }
  // Every type that breaks out of the switch is added here, after its measures are complete.
  list.push_back(c);
}
