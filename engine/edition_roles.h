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

// The chapter map: its buttons, hotspots, stations and texts.
constexpr int kMapMaxButtons = 10;
constexpr int kMapMaxHotspots = 4;
struct MapHotspot {
  int x, y, width, height;  // tested inclusively
  int tooltip;
};
struct MapRoles {
  int buttonAnimation;  // the map bank's animation whose frames are the buttons
  int buttonCount;      // at most kMapMaxButtons
  int buttonTooltips[kMapMaxButtons];
  int playButton, backButton;
  int firstModeButton;   // the game modes' buttons, boardRules.modeCount of them from this one
  int firstShapeButton;  // the three board shapes' buttons (hexagonal, mixed, rectangular)
  int hotspotCount;      // at most kMapMaxHotspots
  MapHotspot hotspots[kMapMaxHotspots];
  int pictureViewHotspot;  // a press there opens the picture view; -1: none
  int bookHotspot;         // the chapter book's hotspot; -1: none
  // Station s stands at (stationX[s % 4] + stationStepX * (s / 4), stationY[s % 4] + stationStepY * (s / 4)).
  int stationX[4], stationY[4];
  int stationStepX, stationStepY;
  std::uint8_t celebrationLayer;  // the effects layer of the burst at a station just reached
  int scoreString;                // run-time string: the running total
  int positionString;             // run-time string: the level next, or the chapter and scene due
  int sceneWordString;            // the word before "chapter - scene"
  int firstSceneEntry;            // a chapter's opening scene is 4 x chapter + this, its others the next
};

// --- The shell (engine/): profiles, high scores, hint windows, transitions and smaller rules.

// The profiles' run-time strings.
struct ProfileRoles {
  int listString;  // every profile's name, each followed by a line break
};

// The high-score table's strings and how its list is revealed.
struct HighScoreRoles {
  int defaultNameString;  // + row: the names of the default table
  int rowNameString;      // + row: "<rank>. <name>"
  int rowScoreString;     // + row: "<score>"
  // The list counts as whole once the rows shown pass the second-last row (else once the last
  // row is reached in full).
  bool wholeAfterSecondLastRow;
};

// The hint windows: their sound, the last hint with a window, and the hint whose arrow points at
// the first charged power-up's button (x = x0 + step * index). The chapter tutorial's slot hint
// points at the first complete slot of the chapter panel.
struct HintWindowRoles {
  int sound;
  int lastHint;
  int powerUpHint, powerUpX, powerUpStep;
};

// The screen transitions.
struct TransitionRoles {
  float zoomInSpeed;           // the zoom's first phase, in units per second
  bool pageTurnClosesWindows;  // the interface windows close as the turning page covers the screen
};

// Smaller rules of the shell.
struct ShellRuleRoles {
  int customCursorDefault;        // the custom cursor setting of a first start
  bool pauseOverlayWhenPaused;    // the overlay whenever time is paused, not only with the setting
  bool dialoguePosesFigure;       // a dialogue control sets the morpher figure's frame pair
  bool warpClearsWorldTransform;  // a warp grid drawn without a matrix resets the world transform
};

// --- The chapter scene: its panel, tutorial, rules, pointers and decorations; the ambient particles
// of the chapter backgrounds and scenes ---

// The panel of four slots along the top of the chapter scene, its pause and hint buttons, and what
// it shows and plays.
struct ChapterPanelRoles {
  float slotX0, slotDx, slotY;       // slot k's centre: (x0 + dx * k, y)
  float pauseCircleX, pauseCircleY;  // the pause button's click and tooltip circle
  int pauseTooltip;
  float hintTipX, hintTipY;      // the hint button's tooltip circle
  float hintClickX, hintClickY;  // and its click circle
  int hintTooltip;
  int completeSound, arrivalSound;  // a piece arrives in its slot, completing it or not
  // Run-time strings: the title, the subtitle, a slot's missing count, the used mark; and the words
  // of the titles (the chapters' names follow the chapter word, chapter 1 at +1).
  int titleString, subtitleString, missingString, usedString;
  int chapterWord, sceneWord;
  // The panel's sprites, all of one animation of the in-game bank, and where they stand.
  int animation;
  int pauseX, pauseY, pauseFrame;  // the pressed button is the next frame
  int hintX, hintY, hintFrame, fillFrame, pulseFrame;
  int panelX;
  int haloFrame;
  float haloScale;
  int badgeFrame, badgeDx, badgeDy;  // the tick is the next frame
  int countDx, countDy;
  int usedDx, usedY;
};

// A dialogue opened once per profile in a chapter's opening scene at a level.
struct ChapterDialogue {
  int level, dialogue;
};

// What the chapter scene explains in the game's first scenes.
struct ChapterTutorialRoles {
  int panelHint;  // shown when the panel has come down in the game's first scene
  int dialogueCount;
  ChapterDialogue dialogues[4];
  // A slot completing in the game's first scene: the hint queued for slots from hintFromSlot on.
  int slotHint;
  int slotHintFromSlot;
  // In this scene bank of the game's first scene, slot 0 is used at once when complete and the
  // dialogue explains it; -1: no such scene.
  int firstSlotUseBank;
  int firstSlotUseDialogue;
};

// A sprite drawn over the picture of a chapter scene: the decorations of a few scenes.
struct SceneDecoration {
  int banks[2];       // the scene banks it belongs to
  int animations[2];  // its animation of the scene bank in each
  int frame;
  bool additive = false;
  // Drawn under scale and rotation about (x, y); else at (x, y) swaying by 6 pixels at the
  // angular speeds swayX and swayY.
  bool transformed = false;
  float scale = 1, rotation = 0, x = 0, y = 0;
  float swayX = 0, swayY = 0;
  // When it shows: fadeGroupCount 0, always in full. Else in full after the scene marker
  // fadeMarker; at fadeMarker as its groups fade in (the least of their fades, once all have
  // begun); before it, not at all, or in full once its first group has begun when fullBefore.
  int fadeGroupCount = 0;
  int fadeGroups[2] = {-1, -1};
  int fadeMarker = 0;
  bool fullBefore = false;
};

// A scene that reveals an item once two groups have faded in fully.
struct SceneReveal {
  int banks[2];  // -1: no such scene
  int afterGroups[2];
  int group;  // the revealed item's group fade starts
  int item;
};

// How the chapter scene's rules differ.
struct ChapterRuleRoles {
  // Scene variants whose slots start empty and gain their items' bits (else they start complete
  // and lose them).
  int emptySlotVariantCount;
  int emptySlotVariants[2];
  bool hintPrefersSlot;  // the hint button points at a usable slot before a piece to collect
  // The carried object hovers over a target only when the target names one of the four slots.
  bool targetNeedsSlot;
  // A glow of the in-game bank under a piece in flight; -1: none.
  int flightGlowAnimation, flightGlowFrame;
  // The hint's pointer over a slot (interface bank): x = x0 + step * slot, y swaying by 5.
  int slotPointerAnimation, slotPointerFrame;
  float slotPointerX0, slotPointerStep, slotPointerY;
  int itemPointerFrame;  // and over an item (in-game bank, animation 3)
  SceneReveal reveal;
};

// A puff of smoke: x = x0 + rand / xDivisor, y = y0 + rand / yDivisor + yOffset, scale and life
// likewise, then a random start frame of three.
struct AmbientPuff {
  float x0, xDivisor, y0, yDivisor, yOffset;
  float scale0, scaleDivisor, life0, lifeDivisor;
  float vx, vy, scaleSpeed, fade;
};

// A glow: x = x0 + rand / xDivisor and y likewise (a divisor of 0: no draw, fixed at x0 or y0),
// then its scale from scale0 and its life.
struct AmbientGlowStyle {
  float x0, xDivisor, y0, yDivisor;
  float scale0, vx, vy, rotation;
  std::uint32_t colour;
};

enum class AmbientPlace { Background, Scene };  // the chapter background behind the board, the scene
enum class AmbientTick { Every50ms, Every250ms, Every500ms, EverySecond };
enum class AmbientKind { Smoke, Glow, Pollen, Dust };
// When an emitter runs: always; from a scene marker on (and at the marker before it once its group
// has begun to fade in); from a scene variant on (or once its group has begun to fade in).
enum class AmbientWhen { Always, FromMarker, FromVariant };

// One emitter of the ambient particles, on a tick of the frame.
struct AmbientEmitter {
  AmbientPlace place;
  int banks[2];  // the scene banks (or the chapter background's bank) it runs in
  AmbientTick tick;
  AmbientWhen when;
  int from;
  int group;  // -1: none
  AmbientKind kind;
  AmbientPuff slow = {}, fast = {};  // Smoke: a slow, large puff, then a fast, small one
  AmbientGlowStyle glow = {};        // Glow
  float area[4] = {};                // Pollen: x0, x divisor, y0, y divisor; Dust: x0, y0, dx, dy
};

// The ambient particles of the chapter backgrounds and scenes.
struct AmbientRoles {
  bool restsOnMap;  // none while the chapter map is up
};

// Each game's scene decorations and ambient emitters, in its data folder.
struct ChapterSceneTables {
  const SceneDecoration* decorations;
  int decorationCount;
  const AmbientEmitter* emitters;
  int emitterCount;
};
extern const ChapterSceneTables kBrakmereChapterTables;
extern const ChapterSceneTables kOltavaChapterTables;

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
  MapRoles map;
  // The shell (engine/).
  ProfileRoles profiles;
  HighScoreRoles highScores;
  HintWindowRoles hintWindows;
  TransitionRoles transitions;
  ShellRuleRoles shellRules;
  // The chapter scene and the ambient particles.
  ChapterPanelRoles chapterPanel;
  ChapterTutorialRoles chapterTutorial;
  ChapterRuleRoles chapterRules;
  AmbientRoles ambient;
  const ChapterSceneTables* chapterTables;
  BoardTableRoles boardTables;
  EffectPresetRoles effectPresets;
};

// The running edition's values.
const EditionRoles& Roles();

extern const EditionRoles kBrakmereRoles;
extern const EditionRoles kOltavaRoles;
