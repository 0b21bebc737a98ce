// The interface texts of game B (oltava), by string id (352 of them). Ids the program fills in at
// run time still get a sample text; ids nothing reads get a neutral word. The station texts of the
// chapter book (209-240) are made from a table of places below.
#include <string>
#include <vector>

#include "tools/content.h"

namespace content {

namespace {

struct Entry {
  int id;
  const char* text;
};

const Entry kTexts[] = {
    {0, "Oltava"},                                                // not read by the program
    {1, "Play"},                                                  // main-menu item 0
    {2, "High Scores"},                                           // main-menu item 2
    {3, "Profiles"},                                              // profile list title
    {4, "Options"},                                               // options title, menu item 1, pause button
    {5, "Yes"},                                                   // not read by the program
    {6, "No"},                                                    // not read by the program
    {7, "Leave this level? The level's progress will be lost."},  // leave-level question
    {8, "Do you really want to quit the game?"},                  // quit question
    {9, "Well done!"},                                            // level won, scene finished
    {10, "The ferry lights are burning again!"},                  // a chapter's last scene
    {11, "High Scores"},                                          // high-score title, pause button
    {12, "Quit"},                                                 // quit title, menu item 3, buttons
    {13, "Effects off"},                                          // options: effects check box
    {14, "Welcome to Oltava! Please type your name:"},            // new-profile prompt
    {15, "Sound volume"},                                         // options: sound slider
    {16, "Sound"},                                                // not read by the program
    {17, "Full screen"},                                          // options: full-screen check box
    {18, "OK"},                                                   // message window button
    {19, "Back"},                                                 // not read by the program
    {20, "Music volume"},                                         // options: music slider
    {21, "New"},                                                  // profile list: new
    {22, "Delete"},                                               // profile list: delete; its title
    {23, "Player\n"},                                             // profile list rows (run time)
    {24, "Profile"},                                              // not read by the program
    {25, "Paused"},                                               // pause title and overlay
    {26, "Menu"},                                                 // not read by the program
    {27, "Resume"},                                               // pause: resume
    {28, "Delete this profile and all of its progress?"},         // delete-profile question
    {29, "Custom cursor"},                                        // options: cursor check box
    {30, "New Profile"},                                          // new-profile title
    {31, "That name is already taken. Please choose another one."},  // name message
    {32, "A name needs at least 3 letters or digits."},              // name message
    {33, "0"},                                                       // level score (run time)
    {34, "0"},                                                       // running total (run time)
    {35, "Level score"},                                             // results row label
    {36, "Level Complete!"},                                         // results heading
    {37, "Total score"},                                             // results row label
    {38, "Pieces removed"},                                          // results row label
    {39, "Power-ups used"},                                          // results row label
    {40, "Here is how you did"},                                     // results subheading
    {41, "Largest group"},                                           // results best move, mode 0
    {42, "Longest chain"},                                           // results best move, mode 1
    {43, "Longest cascade"},                                         // results best move, mode 2
    {44, "Click to continue"},                // prompt: results, dialogues, credits, comics, open book
    {45, "Score:"},                           // map: label before the score
    {46, "Oltava"},                           // not read by the program
    {47, "0"},                                // map score / chapter caption (run time)
    {48, "Level 1"},                          // map level caption (run time)
    {49, "Level"},                            // not read by the program
    {50, "Chapter"},                          // not read by the program
    {51, "Score"},                            // not read by the program
    {52, "Bonus"},                            // not read by the program
    {53, "Combo"},                            // not read by the program
    {54, "Moves"},                            // not read by the program
    {55, "Hint"},                             // not read by the program
    {56, "0"},                                // results value: pieces removed (run time)
    {57, "0"},                                // results value: power-ups used (run time)
    {58, "0"},                                // results value: best move (run time)
    {59, "0"},                                // results total, missing-piece count (run time)
    {60, "Oltava"},                           // not read by the program
    {61, "Have a good game,"},                // greeting; the player's name follows
    {62, "Welcome!"},                         // greeting line (run time)
    {63, "Click here to change the player"},  // main menu profile line
    {64, "Ready?"},                           // not read by the program
    {65, "Level 1"},                          // HUD level caption (run time)
    {66, "Go!"},                              // not read by the program
    {67, "Pause"},                            // not read by the program
    {68, "Loading..."},                       // not read by the program
    {69, "Level"},                            // word before a level number
    {70, "The Vorl Oltava Quessit"},          // not read by the program
    {71, "Credits"},                          // options: credits button
    {72, "The End"},                          // not read by the program
    {73, "Chapter"},                          // word before a chapter number
    {74, "The Ferry Landing"},                // chapter 1 name
    {75, "The Reed Marshes"},                 // chapter 2 name
    {76, "The Sunken Orchard"},               // chapter 3 name
    {77, "Oltava Harbour"},                   // chapter 4 name
    {78, "Oltava"},                           // not read by the program
    // 79 to 81: the play modes' names, "<name> Mode", from the names the map's buttons show (below).
    // Tooltips (tooltip table rows 0-30).
    {82, "The lantern of this level. Each level lights a part of it."},       // HUD lantern
    {83, "Menu: pause the game, see the scores or leave the level."},         // HUD menu button
    {84, "Layers left. Clear every layer to call the goal piece."},           // HUD progress bar
    {85, "Combo lamps. Quick moves one after another light them up."},        // HUD combo lamps
    {86, "The level you are playing."},                                       // HUD level caption
    {87, "Your total score."},                                                // HUD score
    {88, "Hammer: breaks one piece and every layer under it."},               // power-up 0
    {89, "Bomb: blows up a piece and all pieces around it."},                 // power-up 1
    {90, "Lightning: Pip strikes several pieces at random."},                 // power-up 2
    {91, "Shuffle: Pip mixes every piece on the board."},                     // power-up 3
    {92, "Play the game: continue your journey on the map."},                 // menu: play
    {93, "Options: sound, music, screen and effects."},                       // menu: options
    {94, "Click to choose another player or to make a new one."},             // menu: profile line
    {95, "The best players so far."},                                         // menu: high scores
    {96, "Leave the game."},                                                  // menu: quit
    {97, "Play in full screen or in a window."},                              // options: full screen
    {98, "Draw the game's own mouse pointer."},                               // options: cursor
    {99, "Turn the extra effects off on a slow computer."},                   // options: effects
    {100, "Back to the main menu."},                                          // map: back
    {101, "Group mode: click a group of 3 or more like pieces."},             // map: mode 0
    {102, "Chain mode: drag a chain of 3 or more like pieces."},              // map: mode 1
    {103, "Swap mode: swap two neighbours to make rows of 3 or more."},       // map: mode 2
    {104, "Play the next level."},                                            // map: play
    {105, "Play on hexagonal boards."},                                       // map: hex shape
    {106, "Play on hexagonal and square boards, mixed."},                     // map: mixed shape
    {107, "Play on square boards."},                                          // map: square shape
    {108, "Your progress through the chapters."},                             // map: level bar
    {109, "The stations of this chapter. Every three levels light one up."},  // map: stations
    {110, "The chapter book. Click it to read about this station."},          // map: book
    {111, "Hint: shows a piece to find. It recharges slowly."},               // scene: hint
    {112, "Pause the game."},                                                 // scene: pause
    // Hints (hint windows 50 to 67).
    {113,
     "Group mode: click a group of three or more touching pieces of the same kind. Pieces removed from a "
     "marked cell clear one of its layers."},
    {114,
     "Chain mode: hold the mouse button and drag through three or more like pieces that touch, then let go. "
     "Long chains make bombs."},
    {115, "Swap mode: swap two neighbouring pieces so that three or more like pieces line up."},
    {116, "Combo! Quick moves one after another light up the combo lamps and give extra points."},
    {117, "A power-up is ready! Click its button, then click where it should strike."},
    {118, "A stone! It breaks when a piece next to it is removed."},
    {119, "A fixed block! It never falls. Remove the pieces around it to break it."},
    {120, "A locked piece! Use it in a move to break its lock."},
    {121, "A frozen piece! Remove pieces next to it to thaw it."},
    {122, "A wildcard! It joins a chain of any colour."},
    {123, "A special piece! Use it in a move to set it off."},
    {124, "Select a finished object above, then click the place in the picture where it belongs."},
    {125,
     "Choose how you play: the row of buttons at the top picks the board shape, the row at the bottom "
     "picks the play mode."},
    {126,
     "Half of this chapter's journey lies behind you. Click Play to go on; the book above it tells the "
     "story of each station."},
    {127,
     "Find the hidden pieces in the picture and click them. Five pieces make one object in the panel "
     "above."},
    {128, "This is the map of your journey. Click Play to begin."},
    {129, "The goal piece has appeared! Bring it down to the bottom of its column to win the level."},
    {130, "You have finished the game! Your score is in the high-score table. You can play again for more."},
    // Default high-score names (at most 12 characters).
    {131, "Vessa"},
    {132, "Pip"},
    {133, "Captain Orr"},
    {134, "Linnet"},
    {135, "Barnaby"},
    {136, "Maren"},
    {137, "Tolly"},
    {138, "Greta"},
    {139, "Oltava"},  // not read by the program
    {140, "Oltava"},  // not read by the program
    // High-score rows: names and scores (rebuilt at run time).
    {141, "1. Vessa"},
    {142, "2. Pip"},
    {143, "3. Captain Orr"},
    {144, "4. Linnet"},
    {145, "5. Barnaby"},
    {146, "6. Maren"},
    {147, "7. Tolly"},
    {148, "8. Greta"},
    {149, "Best"},   // not read by the program
    {150, "Score"},  // not read by the program
    {151, "1000000"},
    {152, "900000"},
    {153, "800000"},
    {154, "700000"},
    {155, "600000"},
    {156, "500000"},
    {157, "400000"},
    {158, "300000"},
    {159, "Oltava"},    // not read by the program
    {160, "Oltava"},    // not read by the program
    {161, "Oltava"},    // not read by the program
    {162, "Oltava"},    // not read by the program
    {163, "Used"},      // scene: a slot whose object was used
    {164, "Tale"},      // word before a chapter-scene number (short: the map's caption ends by x 176)
    {165, "Cascade!"},  // cascade words, by cascade count
    {166, "Double cascade!"},
    {167, "Triple cascade!"},
    {168, "Mega cascade!"},
    {169, "No more moves!"},  // no possible move: the board is reshuffled
    {170, "Good!"},           // praise for a good move
    {171, "Great!"},          // praise for a great move
    // End credits: each group's first line is a heading, the others names.
    {172, "A game by"},
    {173, "The Vorl Workshop"},
    {174, "Programming"},
    {175, "The Vorl Workshop"},
    {176, "Pictures"},
    {177, "Made by the builder"},
    {178, "Sound"},
    {179, "Made by the builder"},
    {180, "Testing"},
    {181, "Vessa"},
    {182, "Captain Orr"},
    {183, "Thanks to"},
    {184, "Everyone who played"},
    {185, "Friends and family"},
    {186, "The ferry folk"},
    {187, "And Pip"},
    {188, "Thank you"},
    {189, "for playing"},
    {190, "The Vorl"},
    {191, "Oltava"},
    {192, "Quessit"},
    {193, "Choose a board and a mode, then press Play"},  // map: bottom line
    {194, "The Vorl Oltava Quessit"},                     // map: top line
    // Intro comic captions (pages), then the ending's.
    {195, "Oltava lies where the great river meets the sea."},
    {196, "Its ferry lights guided every boat home."},
    {197, "Until the night the river flooded."},
    {198, "The lanterns of the ferry were swept away."},
    {199, "Their pieces sank into the marshes and the orchard."},
    {200, "Vessa, the ferry keeper's daughter, would not give up."},
    {201, "And she was not alone."},
    {202, "Pip, a little lantern spirit, rose from the water."},
    {203, "Captain Orr offered his old boat."},
    {204, "Together they set out to light Oltava again."},
    {205, "The last lantern was lit."},
    {206, "Boats came home along the shining river."},
    {207, "The harbour filled with music."},
    {208, "And Pip glowed brighter than ever. The End."},
    // 209-240: the chapter book's station texts (made below).
    {241, "Oltava"},  // not read by the program
    {242, "Oltava"},  // not read by the program
    // Tutorial dialogues: speaker 0 Vessa, speaker 1 Captain Orr, speaker 2 Pip the lantern spirit.
    {243, "So this is the old ferry landing. The first pieces must be here."},  // 71
    {244, "Look closely. Click every piece you find; five make one object."},
    {245, "And then I bring each object to its place?"},
    {246, "Right. Select it above and click where it belongs."},
    {247, "Let's start."},
    {248, "Look, the first lantern is whole already!"},  // 72
    {249, "It's glowing... something is moving inside!"},
    {250, "Hello! I am Pip. Thank you for waking me up!"},
    {251, "A lantern spirit! I have not seen one in years."},
    {252, "Will you help us light Oltava again, Pip?"},
    {253, "With Pip's light, we can find the other pieces too."},
    {254, "This is the map of our journey."},  // 73
    {255, "Every level brings us to the next station."},
    {256, "The book tells what happened at each station."},
    {257, "Then let's read it and go on."},
    {258, "Press Play when you are ready!"},
    {259, "I can feel another lantern nearby."},  // 74
    {260, "Where, Pip?"},
    {261, "Past the next few boards. Keep going!"},
    {262, "Lead the way."},
    {263, "You won your first level! I am getting stronger."},  // 75
    {264, "Pip's light shows the way along the river."},
    {265, "Then let's not stop now."},
    {266, "When a power-up is ready, I can help you on the board."},
    {267, "Use it well."},
    {268, "The marshes are full of reeds. Pieces hide easily here."},  // 76
    {269, "Watch out for the frozen ones."},
    {270, "I can thaw them with my light!"},
    {271, "Good work, the two of you."},
    {272, "On we go."},
    {273, "Half way to the next lantern!"},  // 77
    {274, "Already? The levels go quickly."},
    {275, "They get harder too. Try the other modes on the map."},
    {276, "Every mode is a new way to play."},
    {277, "The first tale of this chapter is open."},  // 78
    {278, "More hidden pieces to find!"},
    {279, "Go and look for them, Vessa."},
    {280, "We found them all."},  // 79
    {281, "The landing looks brighter already."},
    {282, "And I feel warmer!"},
    {283, "Another lantern is calling me."},  // 80
    {284, "Let's keep going."},               // 81
    {285, "The first chapter is done."},      // 82
    {286, "The ferry light is burning again!"},
    {287, "Next we go up the river, to the marshes."},
    {288, "Welcome to the marshes."},  // 83
    {289, "It's so quiet here."},
    {290, "The pieces of the second lantern are hidden in the reeds."},
    {291, "We will find them."},
    {292, "I can see a glimmer over there!"},          // 84
    {293, "A third of the way through the marshes."},  // 85
    {294, "The river is calmer here."},
    {295, "Keep your eyes open."},
    {296, "The marsh lantern is glowing!"},  // 86
    {297, "Two lanterns lit. Two to go."},
    {298, "The marshes are behind us."},  // 87
    {299, "What is next, Captain?"},
    {300, "The sunken orchard!"},
    {301, "Mind the water between the trees."},
    {302, "The orchard, at last."},  // 88
    {303, "The trees remember the lanterns."},
    {304, "Then they will help us find the pieces."},
    {305, "Let's ask them!"},
    {306, "The orchard lantern is half found."},  // 89
    {307, "Then let's find the other half."},
    {308, "Follow my light!"},
    {309, "The orchard is so beautiful."},  // 90
    {310, "It was even more so when the lanterns burned."},
    {311, "It will be again!"},
    {312, "I promise."},
    {313, "I can almost see the harbour from here."},  // 91
    {314, "Not long now."},
    {315, "Let's hurry."},
    {316, "The third lantern is lit!"},  // 92
    {317, "Only the harbour is left."},
    {318, "The hardest part."},
    {319, "Oltava harbour. Home."},  // 93
    {320, "The last lantern was the biggest of all."},
    {321, "Its pieces are everywhere."},
    {322, "Then we search everywhere!"},
    {323, "Let's go."},
    {324, "The harbour folk are watching us."},  // 94
    {325, "They can see my light!"},
    {326, "We won't let them down."},
    {327, "Not one bit."},
    {328, "On to the next station."},
    {329, "Half of the harbour is bright again."},  // 95
    {330, "I can feel the last lantern."},
    {331, "Then we are close."},
    {332, "Closer than ever."},
    {333, "Let's finish this."},
    {334, "Only a few levels left."},  // 96
    {335, "I am so bright now!"},
    {336, "You have done well, both of you."},
    {337, "Thank you, Captain."},
    {338, "The pieces of the harbour lantern are nearly all here."},  // 97
    {339, "One more tale!"},
    {340, "Then the harbour will shine."},
    {341, "And the boats will come home."},
    {342, "Just as they used to."},
    {343, "Look how far we have come."},  // 98
    {344, "From the landing to the harbour!"},
    {345, "And the river is shining all the way."},
    {346, "Let's finish the journey."},
    {347, "This is it. The last lantern."},  // 99
    {348, "I'm ready!"},
    {349, "So am I."},
    {350, "Then light it up."},
    {351, "For Oltava!"},
};

// The chapter book's texts: station s (0-31) of the journey, eight per chapter.
const char* const kPlaces[4] = {"the ferry landing", "the reed marshes", "the sunken orchard",
                                "Oltava harbour"};
const char* const kStationSights[8] = {
    "An old rope and a broken oar lie on the bank.",
    "Boats knock softly against the jetty.",
    "A heron watches from the shallows.",
    "The first lantern glows through the mist.",
    "Frogs sing in the evening light.",
    "Footprints lead along the water.",
    "The wind carries the smell of the sea.",
    "The next chapter waits beyond the bend.",
};

}  // namespace

std::vector<std::string> OltavaStrings() {
  std::vector<std::string> out(352);
  for (const Entry& e : kTexts) out[static_cast<size_t>(e.id)] = e.text;
  for (int m = 0; m < 3; ++m) out[static_cast<size_t>(79 + m)] = std::string(kModeNames[m]) + " Mode";
  for (int s = 0; s < 32; ++s)
    out[static_cast<size_t>(209 + s)] =
        "Station " + std::to_string(s % 8 + 1) + " of " + kPlaces[s / 8] + ". " + kStationSights[s % 8];
  return out;
}

}  // namespace content
