#include "engine/interface_tables.h"

namespace {
const InterfaceTables* g_interfaceTables = nullptr;
}  // namespace

int ControlExtraCount(int type) {
  switch (type) {
    case ControlType::Button:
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
      return 0;
    default:
      return -1;
  }
}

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
