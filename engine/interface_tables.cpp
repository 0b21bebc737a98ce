/*
 * Holds a pointer to one set of interface tables and answers the interface's lookups against it:
 * window layouts, hint windows, tooltips, dialogue rows, control type numbering, the art and the
 * speaker count. SetInterfaceTables stores the pointer without copying, so the tables must stay
 * alive while lookups run. Every lookup checks the pointer and the index first and returns an
 * empty layout, null, -1 or -2 when the tables or the row are missing. The art falls back to
 * kBrakmereInterfaceArt.
 */
#include "engine/interface_tables.h"

#include "engine/interface_manager.h"

namespace {
const InterfaceTables* g_interfaceTables = nullptr;
}  // namespace

// Any type not listed gives -1, so callers can tell an unknown type from one with no extras.
int ControlExtraCount(int type) {
  switch (type) {
    case ControlType::Button:
    case ControlType::SecondStyleButton:
    case ControlType::CounterButton:
    case ControlType::ScrollBar:
    case ControlType::TextBox:
    case ControlType::TextBoxAlt:
    case ControlType::CheckBox:
    case ControlType::Arrow:
      return 1;
    case ControlType::Label:
    case ControlType::Image:
      return 2;
    case ControlType::Band:
    case ControlType::Panel:
    case ControlType::Slider:
    case ControlType::NameBox:
    case ControlType::FramedBox:
    case ControlType::List:
    case ControlType::Dialogue:
    case ControlType::HighScoreList:
    case ControlType::WindowBackground:
    case ControlType::Dimmer:
    case ControlType::MorpherView:
      return 0;
    default:
      return -1;
  }
}

const InterfaceArt kBrakmereInterfaceArt = {
    1, 2, 3, 4, 5, 8, 9, 10, 9, 40, 70, 110, 165, 12, kConfirmImageId, 14, 15, 16, -1, 54, 0xCCCCFF,
};

const InterfaceTables* GetInterfaceTables() {
  return g_interfaceTables;
}

void SetInterfaceTables(const InterfaceTables* tables) {
  g_interfaceTables = tables;
}

WindowLayout GetWindowLayout(InterfaceLayout layout) {
  const InterfaceTables* t = g_interfaceTables;
  const int index = static_cast<int>(layout);
  if (!t || !t->layouts || index < 0 || index >= t->layoutCount) return {nullptr, 0};
  return t->layouts[index];
}

WindowLayout GetHintWindowLayout(int hintId) {
  const InterfaceTables* t = g_interfaceTables;
  if (!t || !t->hintWindows) return {nullptr, 0};
  const int row = hintId - t->firstHintId;
  if (row < 0 || row >= t->hintWindowCount) return {nullptr, 0};
  // Hint rows are stored back to back. Example: first hint 100, row length 4 and hint 102 start at
  // element 8.
  return {t->hintWindows + row * t->hintRowLength, t->hintRowLength};
}

const TooltipRow* GetTooltipRow(int tooltip) {
  const InterfaceTables* t = g_interfaceTables;
  if (!t || !t->tooltips || tooltip < 0 || tooltip >= t->tooltipCount) return nullptr;
  return &t->tooltips[tooltip];
}

const int* GetDialogueRow(int row) {
  const InterfaceTables* t = g_interfaceTables;
  if (!t || !t->dialogues || row < 0 || row >= t->dialogueCount) return nullptr;
  return t->dialogues + row * t->dialogueRowLength;
}

// With a type table, a table number is mapped through it. Without one, numbers from Button to
// Dimmer map to themselves. -2 marks a number out of range.
int TableControlType(int tableType) {
  const InterfaceTables* t = g_interfaceTables;
  if (t && t->tableTypes) {
    if (tableType < 0 || tableType >= t->tableTypeCount) return -2;
    return t->tableTypes[tableType];
  }
  if (tableType < ControlType::Button || tableType > ControlType::Dimmer) return -2;
  return tableType;
}

// The inverse of TableControlType, by linear search: the first table number holding the type is
// returned, or -1 if there is none.
int TableTypeNumber(int type) {
  const InterfaceTables* t = g_interfaceTables;
  if (t && t->tableTypes) {
    for (int n = 0; n < t->tableTypeCount; ++n)
      if (t->tableTypes[n] == type) return n;
    return -1;
  }
  return type >= ControlType::Button && type <= ControlType::Dimmer ? type : -1;
}

const InterfaceArt& GetInterfaceArt() {
  const InterfaceTables* t = g_interfaceTables;
  return t && t->art ? *t->art : kBrakmereInterfaceArt;
}

int DialogueSpeakerCount() {
  const InterfaceTables* t = g_interfaceTables;
  if (!t) return 0;
  // The speaker count is clamped to 0 to 3, so a table can never ask the dialogue for more
  // speakers than it draws.
  return t->speakerCount < 0 ? 0 : (t->speakerCount > 3 ? 3 : t->speakerCount);
}
