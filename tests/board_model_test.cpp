// The board model and the level loader, on small records written by the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "platform/winfile.h"
#include "scenes/back.h"

namespace {

// A level record built cell by cell: every cell plain with a random colour unless set.
struct RecordBuilder {
  int geometry, w, h, e;
  std::vector<std::uint8_t> cells;
  RecordBuilder(int geometry_, int w_, int h_, int e_) : geometry(geometry_), w(w_), h(h_), e(e_) {
    cells.assign(static_cast<size_t>(3 * w * h), 0);
    for (int i = 0; i < w * h; ++i) cells[static_cast<size_t>(3 * i)] = 1;
  }
  // Level coordinates: x from 2, y from 1, as on the board.
  RecordBuilder& Set(int x, int y, int kind, int modifier = 0, int content = 0) {
    size_t i = static_cast<size_t>(3 * ((y - 1) * w + (x - 2)));
    cells[i] = static_cast<std::uint8_t>(kind);
    cells[i + 1] = static_cast<std::uint8_t>(modifier);
    cells[i + 2] = static_cast<std::uint8_t>(content);
    return *this;
  }
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(geometry), static_cast<std::uint8_t>(w),
                                     static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(e)};
    out.insert(out.end(), cells.begin(), cells.end());
    return out;
  }
};

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::path(VQ_TEST_TMP) / (std::string("board_") + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::u16string wide = FromUtf8(folder_.string() + "\\");
    ASSERT_EQ(0, wcscpy_s(g_userDataFolder, MAX_PATH, wide.c_str()));
    std::memset(g_saveBlock, 0, sizeof g_saveBlock);
    g_board.Clear();
    srand(7);
  }
  void TearDown() override {
    g_board.Clear();
    g_userDataFolder[0] = 0;
    std::filesystem::remove_all(folder_);
  }
  int Load(const RecordBuilder& r, int mode, int shape, int level = 3) {
    g_board.Clear();
    auto bytes = r.Bytes();
    return g_board.LoadLevelFromRecord(mode, shape, level, bytes.data(), bytes.size());
  }
  std::string Log() const {
    std::ifstream in(folder_ / "error.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::path folder_;
};

TEST_F(BoardTest, OneByOneLevelHasOnlyGapsAround) {
  ASSERT_EQ(0, Load(RecordBuilder(0, 1, 1, 0), Group, Rect));
  EXPECT_EQ(4, g_board.columns);
  EXPECT_EQ(3, g_board.rows);
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 3; ++y) {
      const bool only = x == 2 && y == 1;
      EXPECT_EQ(only ? 1 : 0, g_board.cells[x][y].playable) << x << "," << y;
      EXPECT_EQ(only, g_board.cells[x][y].piece != nullptr);
    }
  }
  EXPECT_TRUE(g_board.HasNeighbourKind(2, 1, 0));
  EXPECT_FALSE(g_board.HasNeighbourKind(2, 1, 1));
  EXPECT_EQ(0, g_board.CountNeighboursOfType(2, 1, g_board.cells[2][1].piece->type));
  EXPECT_EQ(2, g_board.goalColumn);
  EXPECT_EQ(1, g_board.goalFirstRow);
  EXPECT_EQ(1, g_board.goalLastRow);
}

// The next level (or the same one again) loads over the board without clearing it first: the new
// grid replaces the old one, which is freed (LeakSanitizer sees it otherwise), and the selection,
// which pointed into the old grid's pieces, is emptied with it.
TEST_F(BoardTest, ALevelLoadedOverAnotherReplacesItsGrid) {
  ASSERT_EQ(0, Load(RecordBuilder(0, 1, 1, 0), Group, Rect));
  g_board.selection.push_back(g_board.cells[2][1].piece);
  const auto bigger = RecordBuilder(0, 3, 2, 1).Bytes();
  ASSERT_EQ(0, g_board.LoadLevelFromRecord(Group, Rect, 3, bigger.data(), bigger.size()));
  EXPECT_EQ(6, g_board.columns);
  EXPECT_EQ(4, g_board.rows);
  EXPECT_EQ(0, g_board.selectionCount());
  for (int x = 2; x < 5; ++x)
    for (int y = 1; y < 3; ++y) EXPECT_NE(g_board.cells[x][y].piece, nullptr) << x << "," << y;
}

TEST_F(BoardTest, HexAdjacencyFollowsColumnParity) {
  g_board.shape = Hex;
  EXPECT_TRUE(g_board.AreAdjacent(3, 4, 4, 5));   // odd column has (1, 1)
  EXPECT_FALSE(g_board.AreAdjacent(2, 4, 3, 5));  // even column has not
  EXPECT_TRUE(g_board.AreAdjacent(2, 4, 3, 3));   // even column has (1, -1)
  EXPECT_TRUE(g_board.AreAdjacent(2, 4, 2, 5));
  EXPECT_FALSE(g_board.AreAdjacent(2, 4, 4, 4));
  g_board.shape = Rect;
  EXPECT_TRUE(g_board.AreAdjacent(2, 4, 3, 4));
  EXPECT_FALSE(g_board.AreAdjacent(2, 4, 3, 5));
  g_board.shape = 7;
  EXPECT_FALSE(g_board.AreAdjacent(2, 4, 3, 4));
}

TEST_F(BoardTest, CellUnderTheMouseForBothShapes) {
  ASSERT_EQ(0, Load(RecordBuilder(1, 6, 6, 2), Group, Hex));
  struct Case {
    int mx, my;
    bool inside;
    int x, y;
  };
  // Hex: x = trunc((mx + 39 - 6) / 39); y = trunc((my + 40 - (x odd ? 22 : 0)) / 44).
  const Case hexCases[] = {
      {45, 4, true, 2, 1},     // even column: (44) / 44 = 1
      {84, 30, true, 3, 1},    // odd column: (30 + 18) / 44 = 1
      {84, 10, true, 3, 0},    // odd column, upper half-row: 28 / 44 = 0
      {-40, 100, true, 0, 3},  // -7 / 39 truncates towards zero: column 0
      {-80, 100, false, 0, 0},
  };
  for (size_t i = 0; i < std::size(hexCases); ++i) {
    const Case& c = hexCases[i];
    int x = -9, y = -9;
    EXPECT_EQ(c.inside, g_board.CellUnder(c.mx, c.my, x, y)) << i;
    if (c.inside) {
      EXPECT_EQ(c.x, x) << i;
      EXPECT_EQ(c.y, y) << i;
    }
  }
  ASSERT_EQ(0, Load(RecordBuilder(0, 6, 6, 2), Group, Rect));
  int x = 0, y = 0;
  // Rect: x = trunc((mx + 40) / 40), y = trunc((my + 36) / 40); -39 truncates to column 0.
  EXPECT_TRUE(g_board.CellUnder(-39, -35, x, y));
  EXPECT_EQ(0, x);
  EXPECT_EQ(0, y);
  EXPECT_TRUE(g_board.CellUnder(120, 44, x, y));
  EXPECT_EQ(4, x);
  EXPECT_EQ(2, y);
  EXPECT_FALSE(g_board.CellUnder(-81, 10, x, y));
  EXPECT_FALSE(g_board.CellUnder(10, 1000, x, y));
}

TEST_F(BoardTest, PlaceholdersFillColumnsUnderPiecesThatNeverFall) {
  // Column 3: a block in row 2, a frozen piece in row 3, a gap in row 5, a piece in row 6.
  RecordBuilder r(0, 4, 7, 0);
  r.Set(3, 2, 1, 0, 1).Set(3, 3, 1, 3, 0).Set(3, 5, 0).Set(4, 1, 1, 1, 0).Set(5, 3, 1, 1, 2);
  ASSERT_EQ(0, Load(r, Group, Rect));
  auto type = [](int x, int y) { return g_board.cells[x][y].piece ? g_board.cells[x][y].piece->type : -1; };
  EXPECT_EQ(PieceTypes().block, type(3, 2));
  EXPECT_TRUE(IsColourType(type(3, 3)));  // frozen stays and keeps the flag
  EXPECT_EQ(PieceTypes().placeholder, type(3, 4));
  EXPECT_EQ(-1, type(3, 5));
  EXPECT_TRUE(IsColourType(type(3, 6)));
  // A locked colour piece holds its column; a locked stone loses its lock and does not.
  EXPECT_EQ(1, g_board.cells[4][1].piece->lock);
  for (int y = 2; y <= 7; ++y) EXPECT_EQ(PieceTypes().placeholder, type(4, y)) << y;
  EXPECT_EQ(PieceTypes().stone, type(5, 3));
  EXPECT_EQ(0, g_board.cells[5][3].piece->lock);
  EXPECT_TRUE(IsColourType(type(5, 4)));
}

TEST_F(BoardTest, WildcardsOnlyWhereTheModifierIsZero) {
  // A big Chain level: with 11 in 1000 per cell, plain cells get wildcards somewhere across a few
  // loads, cells with a modifier never do.
  RecordBuilder r(0, 15, 12, 0);
  for (int y = 1; y <= 12; ++y) {
    for (int x = 2; x <= 16; ++x) {
      if (x >= 10) r.Set(x, y, 1, 3, 0);
    }
  }
  int plainWildcards = 0;
  for (int seed = 1; seed <= 8; ++seed) {
    srand(static_cast<unsigned>(seed));
    ASSERT_EQ(0, Load(r, Chain, Rect));
    for (int x = 2; x <= 16; ++x) {
      for (int y = 1; y <= 12; ++y) {
        const Piece* p = g_board.cells[x][y].piece;
        if (p->type != PieceTypes().wildcard) continue;
        EXPECT_LT(x, 10) << "wildcard on a frozen cell";
        EXPECT_EQ(10, p->colourIndex);
        ++plainWildcards;
      }
    }
  }
  EXPECT_GT(plainWildcards, 0);
}

TEST_F(BoardTest, EveryKindAndModifierTheFormatDefinesIsLoaded) {
  // Kinds above 4 are cells with more layers; modifiers 4 to 255 are plain cells that only keep a
  // wildcard away. Both games read the same records.
  for (const EditionData* edition : {&kBrakmereEdition, &kOltavaEdition}) {
    SCOPED_TRACE(edition->isGameB ? "game B" : "game A");
    SetEdition(*edition);
    RecordBuilder r(0, 12, 10, 0);
    for (int y = 1; y <= 10; ++y) {
      for (int x = 2; x <= 13; ++x) {
        if (x >= 8) r.Set(x, y, 1, 4 + ((x * 37 + y * 11) % 252), 0);  // modifiers 4 to 255
      }
    }
    r.Set(2, 10, 7);          // six layers
    r.Set(3, 10, 255);        // 254 layers
    r.Set(4, 10, 1, 255, 1);  // a block with modifier 255: no lock
    int wildcards = 0;
    for (int seed = 1; seed <= 8; ++seed) {
      srand(static_cast<unsigned>(seed));
      ASSERT_EQ(0, Load(r, Chain, Rect));
      EXPECT_EQ(6 + 254, g_board.layersRemaining);
      EXPECT_EQ(7, g_board.cells[2][10].kind);
      EXPECT_EQ(255, g_board.cells[3][10].kind);
      EXPECT_EQ(PieceTypes().block, g_board.cells[4][10].piece->type);
      EXPECT_EQ(0, g_board.cells[4][10].piece->lock);
      for (int x = 2; x <= 13; ++x) {
        for (int y = 1; y <= 10; ++y) {
          const Piece* p = g_board.cells[x][y].piece;
          ASSERT_NE(nullptr, p);
          if (x < 8) {
            wildcards += p->type == PieceTypes().wildcard ? 1 : 0;
            continue;
          }
          EXPECT_NE(PieceTypes().wildcard, p->type) << x << "," << y;
          EXPECT_EQ(0, p->lock);
          EXPECT_EQ(0, p->frozen);
        }
      }
    }
    EXPECT_GT(wildcards, 0);
    g_board.Clear();
  }
  SetEdition(kBrakmereEdition);
}

TEST_F(BoardTest, TimeLimitAndLayers) {
  RecordBuilder r(1, 5, 4, 1);
  for (int i = 0; i < 10; ++i) r.Set(2 + i % 5, 2 + i / 5, 3);
  ASSERT_EQ(0, Load(r, Swap, Hex));
  EXPECT_EQ(20, g_board.layersAtStart);
  EXPECT_EQ(20, g_board.layersRemaining);
  EXPECT_FLOAT_EQ(300.0f, g_board.timeLimit);  // 240 + 30 + 60 - 30
  // Hex argument on a rectangular record: rectangular geometry, no 30 s deduction, 5 + 1 colours.
  RecordBuilder rect(0, 5, 4, 1);
  ASSERT_EQ(0, Load(rect, Swap, Hex));
  EXPECT_EQ(Rect, g_board.shape);
  EXPECT_EQ(40, g_board.columnStep);
  EXPECT_FLOAT_EQ(-40.0f, g_board.drawOffsetX);
  EXPECT_EQ(6, g_board.colourCount);
  EXPECT_FLOAT_EQ(300.0f, g_board.timeLimit);
  // Per-mode sizes and colours.
  ASSERT_EQ(0, Load(rect, Chain, Rect));
  EXPECT_EQ(4, g_board.colourCount);
  EXPECT_EQ(6, g_board.bombChainSmall);
  EXPECT_EQ(8, g_board.bombChainBig);
  EXPECT_EQ(10, g_board.goodSize);
  EXPECT_FLOAT_EQ(240.0f, g_board.timeLimit);
  EXPECT_EQ(Intro, g_board.levelState);
  EXPECT_EQ(1, g_board.busy);
  EXPECT_EQ(-1, g_board.activePowerUp);
  EXPECT_FLOAT_EQ(1.0f, g_board.boardFade);
}

TEST_F(BoardTest, SwapAndExchangeStartWithoutRuns) {
  for (int mode : {Swap, Exchange}) {
    for (int shape : {Rect, Hex}) {
      for (int seed = 1; seed <= 5; ++seed) {
        srand(static_cast<unsigned>(seed));
        ASSERT_EQ(0, Load(RecordBuilder(shape, 12, 9, 4), mode, shape));
        for (int x = 2; x <= 13; ++x) {
          for (int y = 1; y <= 9; ++y) {
            const int t = g_board.cells[x][y].piece->type;
            int count = 0;
            const NeighbourStep* table = g_board.NeighbourTable(x, count);
            const int pairs[3][2] = {{0, 2}, {1, 3}, {-1, -1}};
            for (int line = 0; line < (shape == Hex ? 3 : 2); ++line) {
              int a = shape == Hex ? kHexLines[line][0] : pairs[line][0];
              int b = shape == Hex ? kHexLines[line][1] : pairs[line][1];
              const Piece* pa = g_board.PieceAt(x + table[a].dx, y + table[a].dy);
              const Piece* pb = g_board.PieceAt(x + table[b].dx, y + table[b].dy);
              EXPECT_FALSE(pa && pb && pa->type == t && pb->type == t)
                  << "run through " << x << "," << y << " mode " << mode << " shape " << shape;
            }
          }
        }
        EXPECT_EQ(g_board.colourPermutation[g_board.heldPiece.colourIndex], g_board.heldPiece.type);
      }
    }
  }
}

TEST_F(BoardTest, GoalRowsWhenTheGoalColumnStartsWithGaps) {
  RecordBuilder r(0, 3, 6, 1);
  r.Set(3, 1, 0).Set(3, 2, 0).Set(3, 5, 0);
  ASSERT_EQ(0, Load(r, Group, Rect));
  EXPECT_EQ(3, g_board.goalColumn);
  EXPECT_EQ(3, g_board.goalFirstRow);
  EXPECT_EQ(4, g_board.goalLastRow);
}

TEST_F(BoardTest, BadRecordsAreRejectedAndLeaveAnEmptyBoard) {
  auto good = RecordBuilder(0, 3, 2, 1).Bytes();
  std::vector<std::vector<std::uint8_t>> bad;
  bad.push_back({});
  bad.push_back({0, 3, 2});
  bad.push_back({0, 0, 2, 0});                                             // no columns
  bad.push_back({0, 3, 0, 0});                                             // no rows
  bad.push_back(std::vector<std::uint8_t>(good.begin(), good.end() - 1));  // short
  auto longer = good;
  longer.push_back(0);
  bad.push_back(longer);
  auto goalOutside = good;
  goalOutside[3] = 3;
  bad.push_back(goalOutside);
  auto goalAllGaps = good;
  goalAllGaps[4 + 3 * 1] = 0;
  goalAllGaps[4 + 3 * 4] = 0;
  bad.push_back(goalAllGaps);
  for (std::uint8_t content : {6, 255}) {  // names no piece
    auto b = good;
    b[6] = content;
    bad.push_back(b);
  }
  for (size_t i = 0; i < bad.size(); ++i) {
    g_board.Clear();
    EXPECT_EQ(1, g_board.LoadLevelFromRecord(Group, Rect, 0, bad[i].data(), bad[i].size())) << i;
    EXPECT_FALSE(g_board.HasGrid()) << i;
    EXPECT_EQ(nullptr, g_board.PieceAt(2, 1));
  }
  EXPECT_NE(std::string::npos, Log().find("\tFailed to load level. \r\n"));
  g_board.StartShine();
  g_board.StopShine();
  g_board.ClearHint();
  g_board.ClearSelection(true);
  g_board.PregenerateColours();
}

TEST_F(BoardTest, RandomDrawsAreCountedAsDescribed) {
  // No timed play: 200 draws for the permutation, one per grid entry, then a colour for every
  // cell that is not a gap, whatever its content (a stone, block or bomb draws its colour too).
  // In Chain mode each of those colours starts with the wildcard roll, which is drawn even where
  // the modifier forbids a wildcard; a roll that makes a wildcard ends that cell's draws.
  RecordBuilder r(0, 4, 3, 0);
  r.Set(3, 2, 1, 0, 2)      // a stone
      .Set(4, 2, 0)         // a gap: no draw
      .Set(5, 2, 1, 1, 1)   // a locked block
      .Set(2, 3, 1, 0, 4)   // a bomb
      .Set(3, 3, 1, 3, 5)   // a frozen multi-strike piece
      .Set(4, 3, 1, 0, 3);  // a fixed stone
  const int before = 200 + (4 + 3) * (3 + 2);
  struct Case {
    int mode;
    const char* name;
  };
  for (const Case c : {Case{Group, "Group"}, Case{Chain, "Chain"}}) {
    // Replays the stream: which rolls made a wildcard decides how many draws follow.
    srand(99);
    for (int i = 0; i < before; ++i) rand();
    for (int y = 1; y <= 3; ++y) {
      for (int x = 2; x <= 5; ++x) {
        const size_t i = static_cast<size_t>(3 * ((y - 1) * 4 + (x - 2)));
        if (r.cells[i] == 0) continue;
        const bool wildcard = c.mode == Chain && rand() % 1000 <= 10 && r.cells[i + 1] == 0;
        if (!wildcard) rand();
      }
    }
    const int next = rand();
    srand(99);
    ASSERT_EQ(0, Load(r, c.mode, Rect)) << c.name;
    EXPECT_EQ(next, rand()) << c.name;
  }
  // Group mode draws exactly one value per non-gap cell: 11 here.
  srand(99);
  for (int i = 0; i < before + 11; ++i) rand();
  const int next = rand();
  srand(99);
  ASSERT_EQ(0, Load(r, Group, Rect));
  EXPECT_EQ(next, rand());
  // The specials keep their own types; block and stones keep the colour index drawn for them.
  EXPECT_EQ(PieceTypes().stone, g_board.cells[3][2].piece->type);
  EXPECT_EQ(PieceTypes().block, g_board.cells[5][2].piece->type);
  EXPECT_EQ(1, g_board.cells[5][2].piece->lock);
  EXPECT_EQ(-6, g_board.cells[2][3].piece->colourIndex);
  EXPECT_EQ(-5, g_board.cells[3][3].piece->colourIndex);
  EXPECT_EQ(1, g_board.cells[3][3].piece->frozen);
  EXPECT_EQ(PieceTypes().fixedStone, g_board.cells[4][3].piece->type);
}

TEST_F(BoardTest, PregeneratedColoursAreDrawnRowByRow) {
  // Group mode: one draw per grid entry, row by row and within a row column by column; a locked or
  // frozen piece's entry is its own colour index (its draw is still made). No line pass.
  RecordBuilder r(0, 4, 3, 0);
  r.Set(3, 2, 1, 1, 0).Set(4, 3, 1, 3, 0);
  ASSERT_EQ(0, Load(r, Group, Rect));
  g_board.cells[3][2].piece->colourIndex = 3;
  g_board.cells[4][3].piece->colourIndex = 2;
  srand(1234);
  g_board.PregenerateColours();
  const int after = rand();
  srand(1234);
  for (int y = 0; y < g_board.rows; ++y) {
    for (int x = 0; x < g_board.columns; ++x) {
      int expected = rand() % g_board.colourCount;
      if ((x == 3 && y == 2)) expected = 3;
      if ((x == 4 && y == 3)) expected = 2;
      EXPECT_EQ(expected, g_board.colourGrid[x][y]) << x << "," << y;
    }
  }
  EXPECT_EQ(after, rand());

  // Swap mode: afterwards no entry inside the line pass's range has both neighbours of a line
  // equal to it, for many seeds.
  for (int shape : {Rect, Hex}) {
    ASSERT_EQ(0, Load(RecordBuilder(shape == Hex ? 1 : 0, 6, 6, 0), Swap, shape));
    for (unsigned seed = 1; seed <= 20; ++seed) {
      srand(seed);
      g_board.PregenerateColours();
      for (int y = 1; y <= g_board.rows - 2; ++y) {
        for (int x = 2; x <= g_board.columns - 2; ++x) {
          const int v = g_board.colourGrid[x][y];
          if (shape == Rect) {
            EXPECT_FALSE(g_board.colourGrid[x - 1][y] == v && g_board.colourGrid[x + 1][y] == v)
                << x << "," << y;
            EXPECT_FALSE(g_board.colourGrid[x][y - 1] == v && g_board.colourGrid[x][y + 1] == v)
                << x << "," << y;
          } else {
            EXPECT_FALSE(g_board.colourGrid[x][y - 1] == v && g_board.colourGrid[x][y + 1] == v)
                << x << "," << y;
          }
        }
      }
    }
  }
}

TEST_F(BoardTest, ClearHintUnmarksAllButRowAndColumnZero) {
  ASSERT_EQ(0, Load(RecordBuilder(0, 3, 3, 0), Group, Rect));
  for (int x = 0; x < g_board.columns; ++x) {
    for (int y = 0; y < g_board.rows; ++y) g_board.cells[x][y].mark = 1;
  }
  g_board.hintState = 2;
  g_board.hintTimer = 0.5f;
  g_board.ClearHint();
  EXPECT_EQ(0, g_board.hintState);
  EXPECT_FLOAT_EQ(5.0f, g_board.hintTimer);
  for (int x = 0; x < g_board.columns; ++x) {
    for (int y = 0; y < g_board.rows; ++y) {
      EXPECT_EQ(x == 0 || y == 0 ? 1 : 0, g_board.cells[x][y].mark) << x << "," << y;
    }
  }
  // Without a hint shown the timer is reset all the same.
  g_board.hintTimer = 1;
  g_board.ClearHint();
  EXPECT_FLOAT_EQ(5.0f, g_board.hintTimer);
}

TEST_F(BoardTest, ShineSweepOnlyWhilePlaying) {
  ASSERT_EQ(0, Load(RecordBuilder(0, 2, 2, 0), Group, Rect));
  g_board.StartShine();
  EXPECT_FLOAT_EQ(2 * 0.25f + 1 * 0.25f + 1, g_board.cells[2][1].shineDelay);
  EXPECT_FLOAT_EQ(0, g_board.cells[0][0].shineDelay);
  g_board.StopShine();
  EXPECT_FLOAT_EQ(0, g_board.cells[2][1].shineDelay);
  g_board.levelState = Won;
  g_board.shineTimer = 3;
  g_board.StartShine();
  EXPECT_FLOAT_EQ(20, g_board.shineTimer);
  EXPECT_FLOAT_EQ(0, g_board.cells[2][1].shineDelay);
}

TEST_F(BoardTest, BordersListFrameOneThenFrameZero) {
  ASSERT_EQ(0, Load(RecordBuilder(0, 3, 3, 1), Group, Rect));
  // Every cell of a 3x3 level touches the gap ring except the centre: 8 cells, twice.
  ASSERT_EQ(16u, g_board.borders.size());
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(i < 8 ? 1 : 0, g_board.borders[i]->frame) << i;
  g_board.Clear();
  EXPECT_TRUE(g_board.borders.empty());
}

}  // namespace

namespace {

// The built game's levels: every record of both packs loads in every mode, and the goal can
// reach the bottom of its column.
TEST(GeneratedLevels, EveryLevelLoadsInEveryModeWithAReachableGoal) {
  const std::u16string exe = FromUtf8(std::string(VQ_BIN_DIR) + "/brakmere/");
  ASSERT_EQ(0, wcscpy_s(g_exeFolder, MAX_PATH, exe.c_str()));
  srand(5);
  for (int shape : {Rect, Hex}) {
    for (int level = 0; level < 96; ++level) {
      for (int mode = Group; mode <= Exchange; ++mode) {
        g_board.Clear();
        ASSERT_EQ(0, g_board.LoadLevel(mode, shape, level)) << "shape " << shape << " level " << level;
        EXPECT_EQ(shape, g_board.shape);
        // Fits the screen with the gap rows and columns that centre it: rectangular at most 18 x
        // 13, hexagonal at most 18 x 11.
        EXPECT_LE(g_board.columns - 3, 18);
        EXPECT_LE(g_board.rows - 2, shape == Rect ? 13 : 11);
        EXPECT_GE(g_board.columns - 3, 6);
        EXPECT_GE(g_board.rows - 2, 6);
        const int gx = g_board.goalColumn;
        // The goal enters at its column's first playable row, under the border row or gap rows.
        EXPECT_GE(g_board.goalFirstRow, 1);
        EXPECT_EQ(0, g_board.cells[gx][g_board.goalFirstRow - 1].playable);
        EXPECT_GT(g_board.goalLastRow, g_board.goalFirstRow);
        for (int y = g_board.goalFirstRow; y <= g_board.goalLastRow; ++y) {
          const Piece* p = g_board.PieceAt(gx, y);
          ASSERT_NE(nullptr, p);
          EXPECT_TRUE(IsMatchableType(p->type)) << "level " << level << " row " << y;
          EXPECT_EQ(0, p->lock);
        }
        const Piece* top = g_board.PieceAt(gx, g_board.goalFirstRow);
        EXPECT_EQ(0, top->frozen);
        EXPECT_EQ(1, g_board.cells[gx][g_board.goalFirstRow].kind);
        EXPECT_GT(g_board.layersAtStart, 0);
        // A move at the start. In Exchange mode the move depends on the colour drawn for the held
        // piece as well; the layout must allow one for some colour in play.
        int found = g_board.FindMove();
        for (int c = 0; found != 1 && mode == Exchange && c < g_board.colourCount; ++c) {
          g_board.heldPiece.type = g_board.colourPermutation[c];
          found = g_board.FindMove();
        }
        EXPECT_EQ(1, found) << "no move at the start of level " << level << " mode " << mode;
        g_board.ClearHint();
        // Layers lie only under pieces the player can remove.
        for (int x = 0; x < g_board.columns; ++x) {
          for (int y = 0; y < g_board.rows; ++y) {
            const Piece* p = g_board.PieceAt(x, y);
            EXPECT_FALSE(p && p->type == PieceTypes().placeholder) << "level " << level;
            if (g_board.cells[x][y].kind > 1) {
              ASSERT_NE(nullptr, p);
              EXPECT_TRUE(IsMatchableType(p->type) && p->lock == 0 && !p->frozen) << "level " << level;
            }
          }
        }
      }
    }
  }
  g_board.Clear();
  g_exeFolder[0] = 0;
}

}  // namespace

namespace {

TEST_F(BoardTest, LoadingZoomsTheBackgroundAndLevelZeroGreetsOncePerProfile) {
  g_back.zoomTarget = 1.0f;
  ASSERT_EQ(0, Load(RecordBuilder(0, 3, 3, 1), Group, Rect, 0));
  EXPECT_FLOAT_EQ(1.1f, g_back.zoomTarget);
  EXPECT_EQ(1, g_saveBlock[72]);
  const size_t windows = g_interfaceManager.windows.size();
  EXPECT_GE(windows, 1u);
  ASSERT_EQ(0, Load(RecordBuilder(0, 3, 3, 1), Group, Rect, 0));
  EXPECT_EQ(windows, g_interfaceManager.windows.size());
  g_saveBlock[72] = 0;
  ASSERT_EQ(0, Load(RecordBuilder(0, 3, 3, 1), Group, Rect, 5));
  EXPECT_EQ(0, g_saveBlock[72]);
  g_interfaceManager.CloseAll(true);
  g_interfaceManager.Update(0, 0);
}

}  // namespace
