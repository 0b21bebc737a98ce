// Enumerations, cell and piece records and the fixed geometry tables of the game board.
#pragma once

#include <cstdint>

enum GameMode : int { Group = 0, Chain = 1, Swap = 2, Exchange = 3 };
constexpr int kGameModeCount = 4;

enum BoardShape : int { Rect = 0, Hex = 1 };

enum PieceState : int {
  Idle = 0,
  Falling = 1,
  Hit = 2,
  Vanishing = 3,
  Recolour = 4,
  EasedMove = 5,
  Swapping = 6
};

// Game B has no Failed state (it has no timed play); its Results state keeps this number.
enum LevelState : int { Intro = 0, Play = 1, Won = 2, Failed = 3, Results = 4 };

enum PowerUpType : int { DestroyOne = 0, BombPowerUp = 1, Lightning = 2, Reshuffle = 3 };
constexpr int kPowerUpCount = 4;

// Piece type numbers. The two games number their pieces differently (game B has eight colours and
// no time-bonus piece); every rule reads the numbers of the running edition through PieceTypes()
// and the predicates below, never a literal.
struct PieceTypeSet {
  int colours;  // colour pieces are types 0 .. colours - 1, chosen per level through the permutation
  int wildcard;
  int stone;
  int bomb;
  int multiStrike;
  int timeBonus;  // -1: the edition has no time-bonus piece
  int fixedStone;
  int block;
  int goal;
  int placeholder;
};

// The two editions' numbers, in their data folders; the running edition's are reached through its
// roles.
extern const PieceTypeSet kBrakmerePieceTypes;
extern const PieceTypeSet kOltavaPieceTypes;

// The piece types of the running edition.
const PieceTypeSet& PieceTypes();

// A colour piece.
inline bool IsColourType(int type) {
  return type >= 0 && type < PieceTypes().colours;
}
// A colour piece or the wildcard: what groups, chains and swaps are made of.
inline bool IsMatchableType(int type) {
  return type >= 0 && type <= PieceTypes().wildcard;
}
// Anything a bomb, a strike or a projectile can hit: every type but the goal and the placeholder.
inline bool IsHittableType(int type) {
  return type >= 0 && type <= PieceTypes().block;
}
// A special the player fires by clicking it: bomb, multi-strike and (game A) time bonus.
inline bool IsFiredSpecialType(int type) {
  const PieceTypeSet& t = PieceTypes();
  return type == t.bomb || type == t.multiStrike || (t.timeBonus >= 0 && type == t.timeBonus);
}
// A stone that breaks beside a removal.
inline bool IsStoneType(int type) {
  const PieceTypeSet& t = PieceTypes();
  return type == t.stone || type == t.fixedStone;
}

// What a piece is, whatever number its edition gives it; for the switches over a piece's type.
enum class PieceKind {
  Colour,
  Wildcard,
  Stone,
  Bomb,
  MultiStrike,
  TimeBonus,
  FixedStone,
  Block,
  Goal,
  Placeholder,
  Unknown,  // a number the edition does not use
};
PieceKind KindOf(int type);

// Game modes of the running edition: game B has no Exchange mode.
int GameModeCount();
// The modes whose moves make straight runs (Swap, and game A's Exchange).
bool IsRunMode(int mode);

struct Piece {
  int type = 0;
  int state = Idle;
  std::uint8_t selected = 0;
  float highlight = 0;
  float selectedTime = 0;
  std::uint8_t flags = 0;  // bit 0 strike target, bit 1 clears all layers of its cell, bit 2 landed
  float fallSpeed = 0;
  float x = 0, y = 0;
  float targetX = 0, targetY = 0;
  float jitterX = 0, jitterY = 0;
  int column = 0, row = 0;
  float timer = 0;
  float opacity = 0;
  float entryScale = 0;
  std::uint8_t lock = 0;
  std::uint8_t frozen = 0;
  int colourIndex = 0;
  float wildcardCycle = 0;

  // Back to the values of a newly made piece.
  void Reset() { *this = Piece(); }
};

struct BoardCell {
  Piece* piece = nullptr;  // owned
  std::uint8_t kind = 0;   // 0 gap, 1 plain, n > 1: n - 1 layers left
  float shineDelay = 0;
  std::uint8_t playable = 0;
  std::uint8_t mark = 0;

  BoardCell() = default;
  BoardCell(const BoardCell&) = delete;
  BoardCell& operator=(const BoardCell&) = delete;
  ~BoardCell() { delete piece; }
};

// Pixel layout of one board shape.
struct BoardGeometry {
  int cellWidth;
  int rowStep;
  int originX, originY;
  int columnStep;
  int oddColumnOffset;
  int cellAnimationBase;
  float drawOffsetX, drawOffsetY;
};

constexpr BoardGeometry kHexGeometry = {52, 44, 26, 22, 39, 22, 0, -39.0f, -40.0f};
constexpr BoardGeometry kRectGeometry = {40, 40, 20, 20, 40, 0, 5, -40.0f, -36.0f};

struct NeighbourStep {
  int dx, dy;
};

// Neighbour tables, in the order the rules walk them.
constexpr NeighbourStep kRectNeighbours[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
constexpr NeighbourStep kHexNeighboursEven[6] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 1}, {1, 0}};
constexpr NeighbourStep kHexNeighboursOdd[6] = {{-1, 0}, {0, -1}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// The straight lines through a cell as pairs of neighbour-table entries.
constexpr int kRectLines[2][2] = {{0, 2}, {1, 3}};
constexpr int kHexLines[3][2] = {{0, 5}, {2, 3}, {1, 4}};
