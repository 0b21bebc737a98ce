// The interface's fixed tables: window layout tables, the tooltip table, the tutorial dialogue
// table and the hint windows. Each game defines its own set (game A in data/brakmere/) and its
// program registers it with SetInterfaceTables before any window opens.
//
// Window layout table: a flat array of ints. Index 0 is the window id, 1 and 2 the window's x and
// y on the 800x600 screen, then control records one after the other:
//   type, id, x, y, width, height, string id, then the type's extra ints (ControlExtraCount).
// x and y are relative to the window origin; a width or height of -1 asks for the measured or
// default size of the type. Reading stops at a type of -1 or at the end of the table.
#pragma once

// Control types as stored in game A's layout tables.
namespace ControlType {
enum : int {
  Button = 0,          // extra: tooltip
  Band = 1,            // full-width band
  Panel = 2,           // frame of the panel style
  ScrollBar = 3,       // extra: linked control id
  Label = 4,           // extra: font, alignment flags
  Slider = 5,          //
  TextBox = 6,         // extra: font
  TextBoxAlt = 7,      // extra: font (behaves as TextBox)
  NameBox = 8,         //
  CheckBox = 9,        // extra: tooltip
  FramedBox = 10,      // the string field holds the frame animation
  List = 11,           //
  Image = 12,          // extra: animation, tooltip
  Arrow = 13,          // extra: frame; width and height are the target point
  Dialogue = 14,       // the string field holds the dialogue table row
  HighScoreList = 15,  // the string field holds the highlighted row
  WindowBackground = 16,
  Dimmer = 17,
  // Game B's own controls. Their table numbers differ (InterfaceTables::tableTypes); these are the
  // types the built controls carry.
  CounterButton = 18,  // extra: tooltip; the width field holds the start count
  MorpherView = 19,    // the 3D figure with its glow
  // Table-only: a button of the second style, built as a Button with animation 1 whose caption
  // is drawn in font 2.
  SecondStyleButton = 20,
  End = -1,
};
}  // namespace ControlType

// Extra ints after the seven fixed ones of a record of `type` (a built type, or
// SecondStyleButton); -1 for a type that is not known.
int ControlExtraCount(int type);

// One row of a tooltip table. x -1 centres the box on the screen; height -1 fits the text.
struct TooltipRow {
  int stringId;
  int x, y, width, height;
};

// A window layout table and its length in ints.
struct WindowLayout {
  const int* table;
  int length;
};

// The menu windows every game has, by the name the callers open them with.
enum class InterfaceLayout : int {
  OptionsMenu,        // options opened from the main menu (with the credits button)
  OptionsPause,       // options opened from the pause window
  NewProfile,         // new profile, with its cancel button, no dimmer
  FirstProfile,       // new profile when no profile exists yet, no cancel button
  ProfileList,        //
  PauseMenu,          //
  HighScores,         //
  QuitQuestion,       //
  DeleteProfile,      //
  NameTooShort,       // name message: the name is too short
  NameTaken,          // name message: the name is already taken
  LeaveLevel,         //
  TimedPlayQuestion,  //
  Count,
};

// The interface bank's animations and the few ids and colours that differ between the games.
struct InterfaceArt {
  int slider;            // slider pieces
  int checkBox;          // ticked, not ticked
  int bubble;            // speech-bubble frame, frame 9 its tail; framed box by default
  int nameBox;           // name-box caps and middle
  int arrow;             // arrow frames
  int listBar;           // list highlight bar
  int frame;             // text-box, list and tooltip frame
  int windowBackground;  // window background picture
  int innerFrame;        // the inner frame drawn on the window background
  int innerLeft, innerTop, innerWidthLess, innerHeightLess;  // its box relative to the background
  int confirmImage;                                          // the confirmation image's animation
  int confirmImageId;                                        // and its control id
  int portrait0, portrait1;                                  // dialogue portraits of speakers 0 and 1
  int scrollBar;                                             // scroll-bar pieces
  int counterButton;                                         // counter button (-1: none)
  int dialoguePrompt;                                        // string under a dialogue
  unsigned highlightColour;                                  // the highlighted high-score row (RGB)
};

struct InterfaceTables {
  const WindowLayout* layouts;  // indexed by InterfaceLayout
  int layoutCount;
  // Hint windows: hintWindowCount rows of hintRowLength ints, row r for hint id firstHintId + r.
  const int* hintWindows;
  int hintWindowCount;
  int hintRowLength;
  int firstHintId;
  const TooltipRow* tooltips;  // indexed by tooltip number
  int tooltipCount;
  // Dialogues: dialogueCount rows of dialogueRowLength ints, row r for dialogue id firstDialogueId
  // + r; each row is pairs {speaker, string id} ended by -2 in the speaker place.
  const int* dialogues;
  int dialogueCount;
  int dialogueRowLength;
  int firstDialogueId;
  int speakerCount;  // speakers a dialogue row may name (0 .. speakerCount - 1)
  // The high-score list's strings: row i is names string firstHighScoreName + i and scores
  // string firstHighScoreValue + i.
  int firstHighScoreName;
  int firstHighScoreValue;
  // The control types as the layout tables number them: entry n is the type a table's type n
  // builds. Null: the table numbers are the types themselves (0 to 17).
  const int* tableTypes;
  int tableTypeCount;
  // Animation numbers and the like; null: game A's.
  const InterfaceArt* art;
};

// The tables in use; null until a program registers its own.
const InterfaceTables* GetInterfaceTables();
void SetInterfaceTables(const InterfaceTables* tables);

// Checked look-ups in the registered tables: null (or an empty layout) outside them.
WindowLayout GetWindowLayout(InterfaceLayout layout);
// The layout of hint window `hintId`, or an empty layout.
WindowLayout GetHintWindowLayout(int hintId);
const TooltipRow* GetTooltipRow(int tooltip);
// The row of dialogue table row `row` (not the dialogue id), or null.
const int* GetDialogueRow(int row);
// The control type a layout table's type number builds, or -2 for a number the tables do not know.
int TableControlType(int tableType);
// The table number that builds the control type, or -1.
int TableTypeNumber(int type);
// The art of the registered tables (game A's when none are registered).
const InterfaceArt& GetInterfaceArt();
// Speakers of the registered dialogues, 1 to 3.
int DialogueSpeakerCount();

// Game A's art numbers (the default).
extern const InterfaceArt kBrakmereInterfaceArt;

// Game A's tables (data/brakmere/interface_tables.cpp) and game B's (data/oltava/). An edition
// names its tables, and SetEdition registers them.
extern const InterfaceTables kBrakmereInterfaceTables;
extern const InterfaceTables kOltavaInterfaceTables;
