// The game board of the play screen: grid of cells and pieces, level state, held piece, power-up
// charges, combo, hints, the board event list, border decorations and result rows.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board_types.h"
#include "engine/sprite_bank.h"
#include "engine/sprite_instance.h"

struct IDirect3DDevice9;
struct BoardEvent;

// Parsed and validated level record (one entry of levrect.sfp / levhexa.sfp).
struct LevelRecord {
  struct Cell {
    std::uint8_t kind, modifier, content;
  };
  std::uint8_t geometry = 0;  // 1 hexagonal, anything else rectangular
  int width = 0, height = 0;  // playable columns and rows
  int goalEntry = 0;          // the goal enters in column goalEntry + 2
  std::vector<Cell> cells;    // row by row (y = 1..H), within a row x = 2..W+1

  const Cell& At(int x, int y) const { return cells[static_cast<size_t>((y - 1) * width + (x - 2))]; }
};

// Checks a record's bytes and fills `out`. False when the record is malformed: sizes of zero, a
// length other than 4 + 3WH, a goal column outside the level or without any cell, or a content
// byte above 5. Every kind and modifier byte is accepted.
bool ParseLevelRecord(const std::uint8_t* data, size_t size, LevelRecord& out);

class CBoard {
 public:
  CBoard();
  ~CBoard();
  CBoard(const CBoard&) = delete;
  CBoard& operator=(const CBoard&) = delete;

  // --- model ---
  int Clear();
  int LoadMedia(int spriteSet);
  bool AreAdjacent(int x1, int y1, int x2, int y2) const;
  int CountNeighboursOfType(int x, int y, int type) const;
  bool HasNeighbourKind(int x, int y, int kind) const;
  void StartShine();
  void StopShine();

  // --- level loading ---
  // 0 when the level was loaded, 1 when its record cannot be opened or is malformed (the board
  // then holds no grid).
  int LoadLevel(int mode, int shape, int level);
  // Loads from a record already in memory; the pack-reading LoadLevel ends here.
  int LoadLevelFromRecord(int mode, int shape, int level, const std::uint8_t* data, size_t size);
  int ChooseColour(int x, int y, int& colourIndex, bool noWildcard);
  void PregenerateColours();
  void ClearBorders();

  // --- selection and hints ---
  void ClearSelection(bool clearHighlight);
  void ClearHint();

  // --- events ---
  BoardEvent* FindEvent(int type);
  void ClearEvents();

  // --- board events ---
  // A floating text (type Text or BigText) of string `stringId`: the index in the list, or -1 when
  // the list cannot grow.
  int AddTextEvent(int type, float x, float y, int stringId, int font, float scale, float hold,
                   std::uint32_t colour);
  // Advances every event, applies the arrivals and removes what has finished (board/board_events_update.cpp).
  void UpdateEvents(float dt);
  // Draws every event through the shared sprite (board/board_events_render.cpp).
  void RenderEvents(float time);

  // --- queries used by every board operation ---
  bool HasGrid() const { return cells != nullptr; }
  bool InGrid(int x, int y) const { return cells && x >= 0 && x < columns && y >= 0 && y < rows; }
  BoardCell* CellAt(int x, int y) { return InGrid(x, y) ? &cells[x][y] : nullptr; }
  const BoardCell* CellAt(int x, int y) const { return InGrid(x, y) ? &cells[x][y] : nullptr; }
  Piece* PieceAt(int x, int y) {
    BoardCell* c = CellAt(x, y);
    return c ? c->piece : nullptr;
  }
  // The neighbour table for a cell of column x in the current shape, with its entry count; null
  // for a shape value that is neither.
  const NeighbourStep* NeighbourTable(int x, int& count) const;
  // Rest position of a piece in cell (x, y), relative to the board origin.
  float CellPixelX(int x) const { return static_cast<float>(x * columnStep); }
  float CellPixelY(int x, int y) const {
    return static_cast<float>(y * rowStep + ((x & 1) ? oddColumnOffset : 0));
  }
  void SetGeometry(const BoardGeometry& g);
  // Cell under a point of the screen, or false when outside the grid.
  bool CellUnder(int mx, int my, int& x, int& y) const;
  int selectionCount() const { return static_cast<int>(selection.size()); }

  // --- match rules and move search (board/match_rules.cpp) ---
  // Flood fill of like pieces from (x, y): selects them (or, marks only, sets their cells' marks).
  void MarkGroup(int x, int y, int type, bool resetTime, bool marksOnly);
  // Size of the group at (x, y), 0 when it is below 3.
  int FindGroup(int x, int y, bool resetTime, bool marksOnly);
  // Pieces in the runs of 3 or more through (x, y), which are hit; the centre counts once.
  int FindRuns(int x, int y, bool& layerHit, bool cascade);
  // 1 a move was found and marked, -(i + 1) power-up i is charged, 0 nothing.
  int FindMove();

  // --- specials and power-ups (board/power_ups.cpp) ---
  int BreakStonesAround(int x, int y);
  int Explode(int x, int y, bool big);
  bool StartPowerUp(int powerUp, int x, int y);
  void UpdatePowerUp(float dt, float time);
  // The running lightning and reshuffle by default (the edition's hooks may take their place).
  // Once the board is still, a figure crosses it while the refill is held: the lightning's figure
  // strikes up to 20 random pieces on its way; the reshuffle's gives every free colour piece a new
  // colour, column by column. A second later the refill runs again.
  void UpdateLightningStrikes(float dt);
  void UpdateReshuffleSweep(float dt);
  void RenderPowerUpTarget(float time);
  // The in-game interface sprite bank the targeting marker is drawn from; its owner sets it. The
  // marker is not drawn while it is unset.
  const CSpriteBank* interfaceBank = nullptr;

  // --- event creation (board/board_events_create.cpp) and score (board/board_score.cpp) ---
  int AddEvent(int type, float x, float y, float targetX, float targetY, int a, int b, int trailRow);
  void AddScore(float points);

  // --- play screen ---
  // One frame of the play screen: animations, the level states, the player's input and, in play,
  // the column pass with the settled checks.
  void Update(float dt, float time);
  // The reshuffle started when no move is left (showText: the "no more moves" text; the power-up
  // button starts it without). Refused (false) while another power-up runs.
  bool StartAutoReshuffle(bool showText);
  // The won state by default (the edition's hook may take its place; board/play_update.cpp): in
  // timed play the time left counts down into a bonus, then the pieces wave away and the board
  // fades out into the results.
  void UpdateWonCountdown(float dt);
  // Scores the selection of a finished group or chain (three pieces or more).
  void CompleteMove();
  // The checks of the first frame on which nothing moves.
  void SettledChecks();
  // The pass over every column: piece states, refill, first-sight hints; then the settled checks.
  void ColumnPass(float dt);
  // Refills column x from above.
  void RefillColumn(int x);
  // Advances the piece in cell (x, y) by its state. False when the frame's update must end here.
  bool StepPiece(int x, int y, float dt);
  // The player's input (cursorValid, cursorMoved: the cursor cell of the previous frame).
  void UpdateInput(bool cursorValid, bool cursorMoved);

  // --- drawing and results ---
  // The play screen: board, results panel, HUD, effects and the power-up cursor
  // (board/board_render.cpp, board/board_hud.cpp).
  void Render(float time);
  // The heads-up display, through the edition's hook; by default the bottom bar and the left
  // column (board/board_hud.cpp).
  void RenderHud(float time);
  void RenderHudColumn(float time);
  // Device hooks. Create serves the device-created and device-reset callbacks.
  HRESULT OnCreateDevice(IDirect3DDevice9* newDevice, const D3DSURFACE_DESC* backBuffer = nullptr,
                         void* userContext = nullptr);
  int OnLostDevice();
  int OnDestroyDevice();
  // The results table (board/results_table.cpp): reveals rows at 3 per second and draws them.
  void UpdateResults(float x, float y, float dt, float time);
  void RenderResults(float x, float y, float time);
  // The results panel's veil, frame, table and prompt (a: its fade, 0 to 1), and its figures
  // through the edition's hook: by default two that slide in from the screen's edges.
  void RenderResultsPanel(float a, float time);
  void RenderResultsFigures(float a);
  void RenderSlidingFigures(float a);

  // Fields, in the order of the board record.
  IDirect3DDevice9* device = nullptr;
  CSpriteBank spriteBank;
  int** colourGrid = nullptr;
  BoardCell** cells = nullptr;
  std::uint8_t* columnFlags = nullptr;
  int columns = 0, rows = 0;
  std::uint8_t stable = 0;
  int levelState = Intro;
  int subState = 0;
  float stateTime = 0;
  float timeBonus = 0;
  float timeLimit = 0;
  float elapsed = 0;
  int timeBonusPieces = 0;
  float drawOffsetX = 0, drawOffsetY = 0;
  float shakeX = 0, shakeY = 0;
  float shakeAmplitude = 0;
  std::vector<CSpriteInstance*> borders;
  int cellWidth = 0;
  int rowStep = 0;
  int originX = 0, originY = 0;
  int columnStep = 0;
  int oddColumnOffset = 0;
  int cellAnimationBase = 0;
  int busy = 0;
  std::vector<BoardEvent*> events;
  int goalColumn = 0;
  int goalFirstRow = 0;
  int goalLastRow = 0;
  std::uint8_t goalShown = 0;
  float goalGlow = 0;
  int mode = Chain;
  int shape = Rect;
  int bombChainSmall = 0, bombChainBig = 0;
  int goodSize = 0, greatSize = 0;
  Piece heldPiece;
  int colourCount = 0;
  int colourPermutation[10] = {};
  int layersRemaining = 0;
  int layersAtStart = 0;
  float shownProgress = 0;
  float levelScore = 0;
  float shineTimer = 0;
  float boardFade = 0;
  float selectionGlow = 0;
  // The current group or chain in the order of selection. Grows as needed: a long chain never
  // runs past a fixed array.
  std::vector<Piece*> selection;
  std::uint8_t dragging = 0;
  int chainState = -1;
  int chainClosed = 0;
  int selectedPowerUp = 0;
  int activePowerUp = 0;
  int powerUpPhase = 0;
  int powerUpX = 0, powerUpY = 0;
  float powerUpTimer = 0;
  float charges[kPowerUpCount] = {};
  float shownCharges[kPowerUpCount] = {};
  float buttonFlash[kPowerUpCount] = {};
  int combo = 0;
  float comboLamps[6] = {};
  float comboFlash = 0;
  int cursorX = 0, cursorY = 0;
  int lastCursorX = 0, lastCursorY = 0;
  int cascadeCount = 0;
  std::uint8_t spawnSpecial = 0;
  int resultRows[15][2] = {};
  std::uint32_t resultColours[30] = {};
  int resultCount = 0;
  float resultsShown = 0;
  int tallyDone = 0;
  float hintTimer = 0;
  int hintState = 0;
  int powerUpsUsed = 0;
  int piecesRemoved = 0;
  int bestMove = 0;

 private:
  int lineShape_ = Rect;  // shape of the run check at load: from the shape argument, not the record
  void AllocateGrid(int newColumns, int newRows);
  void FreeGrid();
  void BuildBorders();
  bool IsLineOfEqualPieces(int x, int y, int type) const;
  bool IsLineOfEqualEntries(int x, int y) const;
};

extern CBoard g_board;

// Seconds until the play screen may show the next first-sight hint.
extern float g_firstSightCooldown;
