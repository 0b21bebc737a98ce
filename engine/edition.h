// What distinguishes the two games at run time: names, sizes and table choices.
// Each program's main fills one of these and hands it to the shell.
#pragma once

struct InterfaceTables;
struct EditionRoles;
struct EditionHooks;

struct EditionData {
  bool isGameB;                 // false: brakmere, true: oltava
  const char16_t* windowClass;  // also the single-instance lock name
  const char16_t* titleFormat;  // one %s for the version
  const char16_t* version;
  const char16_t* dataFolderName;  // sub-folder of the user-data location, no separators
  int saveBlockSize;               // int32 slots in the save block / save file
  int soundCount;                  // numbered sounds in sounds.sfp
  int highestStringId;             // strings 0..highestStringId are used
  int highScoreRows;               // rows in hs.dat and the high-score window
  int maxNameLength;               // characters a player may type in a name box
  int profileNameChars;            // characters kept from a users.dat name word
  // Animations of the interface sprite bank: the mouse pointer of the custom cursor (hot spot at
  // its origin) and the chapter scene's carried-item marker drawn below-right of the pointer.
  int cursorAnimation;
  int carriedItemAnimation;
  // The interface's windows, tooltips, dialogues and hint windows; SetEdition registers them.
  const InterfaceTables* interfaceTables;
  // The ids, entries, positions and colours the shared code reads by role.
  const EditionRoles* roles;
  // The routines of the steps the edition takes in its own way.
  const EditionHooks* hooks;
};

// The edition the running program was started with; set once by the program's main before
// anything else runs. Tests switch it with SetEdition, which also registers the edition's
// interface tables (when it names any).
const EditionData& Edition();
void SetEdition(const EditionData& edition);

// The two editions' data, defined with the programs' tables and linked into the core so that
// tests can run either game.
extern const EditionData kBrakmereEdition;
extern const EditionData kOltavaEdition;
