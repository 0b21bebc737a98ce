// The values in which the two games differ, grouped by the role they play. Shared code reads them
// through Roles() and never asks which game runs; each game's values are in its own data folder
// (data/brakmere/edition_roles.cpp, data/oltava/edition_roles.cpp). An id of -1 means the game has
// no such thing.
#pragma once

#include <cstdint>

// A sprite particle of an effect: what the effects manager takes besides the place, the motion and
// the layer.
struct EffectSprite {
  int animation;
  float life, scale, scaleSpeed, rotation, rotationSpeed, fadeOut, fadeIn;
  std::uint32_t colour;
};

// How a flight sparkles and which trail it leaves.
struct FlightStyle {
  bool everyTick;  // a spark pair on every 50 ms tick, else on half of them
  int animation, frame;
  std::uint32_t first, second;
  float baseScale;
  float trailWidth;  // 0: no trail
};

// The screen-state switch: the menu's greeting, the texts that open a level, the chapter map.
struct StateSwitchRoles {
  int greetingString;         // the word before the player's name
  int greetingLineString;     // run-time string: the greeting and the name
  int chapterLineString;      // run-time string: "Chapter n"
  int levelLineString;        // run-time string: "Level n"
  int chapterWordString;      // "Chapter"; the chapters' names follow it, chapter 1 at +1
  int levelWordString;        // "Level"
  int modeNameString;         // the first game mode's name; the others follow it
  std::uint32_t titleColour;  // the chapter's and the mode's name at the start of a level
  float modeNameScale;
  int mapBank;  // the chapter map's sprite set
  // Sounds stopped when play is left during the won state's time count; -1: no such clock.
  int timeUpSound, tickingSound;
  bool menuShowsMap;          // the chapter map moves behind the menu and stays loaded into it
  bool mapCoversBack;         // the chapter map covers the screen: the background rests under it
  bool levelLoadsBeforeBack;  // the level is loaded before the background enters play (its zoom resets)
  bool mapResetsBackZoom;     // entering the map sets the background's zoom and focus back
  bool comicsCloseWindows;    // entering the comics closes the interface windows
};

// The results table of a won level and its panel.
struct ResultsRoles {
  int removedString, powerUpsString, bestMoveString, totalString;  // run-time number strings
  int removedLabel, powerUpsLabel, bestMoveLabel;  // the best-move label of mode 0; modes follow
  int scoreLabel, scoreString, totalLabel;
  std::uint32_t totalColour;
  float burstX, burstTop;  // the total's burst: x, and y above the rows
  bool recordsLevelMask;   // leaving the results marks the level won in its mode and shape
  // Where the table's columns and a revealed row's bursts stand, from the table's origin x.
  float labelColumn, valueColumn, burstColumn;
  // The panel: its frame, the lanterns closing in (-1: none), the table's top and the prompt.
  int frameAnimation;
  int frameX, frameY, frameWidth, frameHeight;
  int lanternAnimation;
  float tableTop;
  int promptString;
};

// A charge arriving at its power-up button.
struct ChargeArrivalRoles {
  // The effects stand at the button (x = buttonX + buttonStep * power-up, y = buttonY) rather than
  // where the flight ended.
  bool atButton;
  float buttonX, buttonStep, buttonY;
  // The large sprite of a button that has just filled; animation -1: none.
  EffectSprite fullSprite;
  int fullHint;
  float glowScaleDivisor;  // the glow's random scale is rand() / this + 0.4
  float glowScaleSpeed;
};

// The burst at the combo meter when the combo strikes fire: fixed sprites, then random sparks.
struct ComboMeterRoles {
  float x, y;
  int spriteCount;
  EffectSprite sprites[3];
  int sparkCount;  // sparks of EffectSprite spark, each of random life and scale
  EffectSprite spark;
};

// The chapter scene.
struct ChapterSceneRoles {
  // A chapter's last scene assembles its relic part by part before the reward; without it the
  // reward comes with the completion.
  bool hasFinale;
};

// Strings the board writes and shows.
struct BoardStringRoles {
  int levelScore, totalScore;   // run-time number strings: the level's score and the running total
  int levelCaption;             // run-time string: "Level n" over the board
  int praiseGood, praiseGreat;  // a good and a great move
  float praiseScale;
  int reshuffle;  // the board reshuffles itself for want of a move
  float reshuffleScale;
  int cascadeWord;  // the word over a cascade's points, for cascades 1 to 4 (this id and the next three)
};

// Sounds of the board.
struct BoardSoundRoles {
  int cascade;            // each cascade, pitched higher as the cascade goes on
  int powerUpDeselected;  // a second press on the chosen power-up's button
  int flightLaunch;       // a flight or a swap sets off
};

// Hints queued by the board: the first sight of a piece of each kind, the combo, the goal.
struct BoardHintRoles {
  int frozen, locked, block, stone, wildcard, firedSpecial;  // first sights
  int combo;
  int goal;  // the goal piece appears in the first level
};

// The board's rules where the games differ.
struct BoardRuleRoles {
  bool timedPlay;            // a time limit, time-bonus pieces and the won state's time count
  int permutedColours;       // colour slots shuffled at a level's start
  int modeCount;             // game modes the player may choose
  bool hasHeldPiece;         // the exchange mode, and the run modes start with a held piece
  bool locksHoldColumn;      // a locked piece holds its column: placeholders wait below it
  int unlockChains;          // chain pieces burst when a lock is broken
  int fixedStoneChains;      // chain pieces burst when a fixed stone goes; 0: none
  int tutorialDialogues[2];  // opened once per profile at levels 1 and 2; -1: none
  bool unknownEventsKept;    // an event of a type the edition does not know stays (else it is dropped)
};

// Where the board and its buttons stand.
struct BoardPlaceRoles {
  float rectDrawOffsetX, hexDrawOffsetX;  // the board's drawing offset, by shape
  // The power-up buttons as the target of a charge's flight: x = x0 + step * power-up, y.
  float chargeTargetX, chargeTargetStep, chargeTargetY;
  float chainChargeTargetX, chainChargeTargetStep, chainChargeTargetY;  // in the chain mode
  float goalFlashWidth, goalFlashHeight;  // the flash where the goal piece arrives
  float goalTextScale;
  float hintArrowX, hintArrowStep, hintArrowY;              // the arrow over a hinted power-up's button
  float powerUpButtonX, powerUpButtonStep, powerUpButtonY;  // the buttons' click circles
  float menuButtonX, menuButtonY;
};

// Sprites the board's marks are drawn with.
struct BoardMarkRoles {
  EffectSprite hintMark;        // a cell of the hinted move, every half second
  bool hintMarkFrameShape;      // the mark's frame is the board's shape (else frame 0)
  std::uint32_t layerCellGlow;  // the glow of cells with layers left, near the end of a level
  int flightAnimation;          // the sprite of a flight
  int chargeTrail;              // the trail style of a charge's flight
  std::uint32_t comboStrikeColour;
  std::uint32_t comboStrikeFlash, lightningStrikeFlash;  // where a strike lands
  FlightStyle comboStrikeFlight, lightningStrikeFlight;
  std::uint32_t powerUpFlash;  // where a destroy-one power-up strikes
  bool powerUpHitBurst;        // with a hit burst
  int powerUpMarker;           // the aiming marker's animation, also the cursor awaiting a target
  std::uint32_t cascadeWordColour;
};

// The background's pictures and sprite sets, and the main menu drawn on it.
struct BackRoles {
  int loadingPicture, sepiaPicture;                  // media entries
  int chapterBankBase;                               // the chapter backgrounds are banks 4 x chapter + this
  int sepiaLeft, sepiaTop, sepiaRight, sepiaBottom;  // the sepia picture's area
  int itemTooltips[4];                               // the menu's play, options, high-score and quit items
  int profileTooltip;
  int completedHint;      // shown on the menu once the game is completed
  float smallLabelScale;  // the largest scale of the labels of the menu's items 1 to 3
  float labelDrop;        // how far a label stands below its item, in item heights
};

// The device callbacks: step lines, lighting, fonts, the pause overlay and the credits.
struct DeviceRoles {
  bool logsSteps;  // a line in the log for each step of creating or resetting the device
  std::uint32_t ambient;
  int smallFontSpacing;  // font 1's letter spacing
  int pauseString;
  int creditsEmblemAnimation;  // of the menu bank
  float creditsX;              // the x of the credits' sprites and prompt
  int creditsPromptString;
};

// The loading schedule and the clock ticks.
struct LoadingRoles {
  // The media entries loaded at the fonts' mark: the fonts' (record, picture) pairs in load order
  // (fonts 2, 1, 0, 3) and the sprite sets.
  int fonts[4][2];
  int effectsBank, interfaceBank, ingameBank, boardBank;
  bool tenthSecondTick;  // the 0.1 s tick flag runs
};

// The credits: groups of lines that appear at marks of a repeating clock.
struct CreditsGroup {
  float mark;  // the clock mark at which the group appears
  int first;   // its first string id
  int count;
  bool top;  // starts at y 60 with its own x
};
struct CreditsRoles {
  float cycle;  // seconds before the clock starts again
  int groupCount;
  CreditsGroup groups[8];
};

// The board's numbering and the burst presets (board).
struct PieceTypeSet;
struct BoardEventTypeSet;
// The edition's piece and event type numbers: tables in its data folder (board_tables.cpp).
struct BoardTableRoles {
  const PieceTypeSet* pieceTypes;
  const BoardEventTypeSet* eventTypes;
};
// The sizes of the burst presets.
struct EffectPresetRoles {
  float starSparkLifeBase;  // + rand() / 81917.5
  float puffScale, puffScaleSpeed;
  float puffDebrisLife;
  float puffDebrisScaleBase;  // + rand() / 81917.5
};

struct EditionRoles {
  StateSwitchRoles stateSwitch;
  ResultsRoles results;
  ChargeArrivalRoles chargeArrival;
  ComboMeterRoles comboMeter;
  ChapterSceneRoles chapterScene;
  BoardStringRoles boardStrings;
  BoardSoundRoles boardSounds;
  BoardHintRoles boardHints;
  BoardRuleRoles boardRules;
  BoardPlaceRoles boardPlaces;
  BoardMarkRoles boardMarks;
  BackRoles back;
  DeviceRoles device;
  LoadingRoles loading;
  CreditsRoles credits;
  BoardTableRoles boardTables;
  EffectPresetRoles effectPresets;
};

// The running edition's values.
const EditionRoles& Roles();

extern const EditionRoles kBrakmereRoles;
extern const EditionRoles kOltavaRoles;
