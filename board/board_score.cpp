// The level score and the two score strings shown by the results table and the HUD.
#include <algorithm>
#include <cmath>
#include <string>

#include "board/board.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/string_table.h"

namespace {

void SetNumberString(int id, long long value) {
  if (!g_pStringTable) return;
  const std::string digits = std::to_string(value);
  const std::u16string text(digits.begin(), digits.end());
  g_pStringTable->SetString(id, text.c_str());
}

}  // namespace

void CBoard::AddScore(float points) {
  levelScore += points;
  // Held in 64 bits and clamped, so that no score can overflow the conversion.
  const double floored = std::floor(static_cast<double>(levelScore));
  const long long s = static_cast<long long>(std::clamp(floored, -2.0e15, 2.0e15));
  SetNumberString(Roles().boardStrings.levelScore, s);
  SetNumberString(Roles().boardStrings.totalScore, s + g_saveBlock[SaveSlot::Score]);
}
