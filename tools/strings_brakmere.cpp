// The interface texts of game A (brakmere), by string id. Ids the program fills in at run time
// (scores, names, rows) still get a text here, which shows until the first rewrite. Ids nothing
// reads get a neutral text so that every id holds something.
#include <string>
#include <vector>

#include "tools/content.h"

namespace content {

namespace {

struct Entry {
  int id;
  const char* text;
};

// Line breaks ("\n") become glyph line breaks; the wrapped windows wrap the rest themselves.
const Entry kTexts[] = {
    {0, "Brakmere"},     // not read by the program
    {1, "Play"},         // main-menu item 0
    {2, "High Scores"},  // main-menu item 2
    {3, "Profiles"},     // profile list window title
    {4, "Options"},      // options window title, menu item 1, pause-menu button
    {5, "Yes"},          // not read by the program
    {6, "No"},           // not read by the program
    {7, "Leave this level? The level's progress will be lost."},  // leave-level question
    {8, "Do you really want to quit the game?"},                  // quit question
    {9, "Well done!"},                                     // level won; a chapter scene finished (big text)
    {10, "The relic is whole again!"},                     // chapter finale, with the assembled picture
    {11, "High Scores"},                                   // high-score window title, pause-menu button
    {12, "Quit"},                                          // quit title, menu item 3, quit and leave buttons
    {13, "Effects off"},                                   // options: check box that turns the effects off
    {14, "Welcome, traveller! Please type your name:"},    // new-profile prompt
    {15, "Sound volume"},                                  // options: sound slider label
    {16, "Sound"},                                         // not read by the program
    {17, "Full screen"},                                   // options: full-screen check box label
    {18, "OK"},                                            // OK / close buttons
    {19, "Back"},                                          // not read by the program
    {20, "Next"},                                          // not read by the program
    {21, "Cancel"},                                        // cancel buttons
    {22, "Music volume"},                                  // options: music slider label
    {23, "New"},                                           // profile list: new profile
    {24, "Delete"},                                        // profile list: delete; delete window title
    {25, "Player\n"},                                      // profile list rows (rebuilt at run time)
    {26, "Profile"},                                       // not read by the program
    {27, "Paused"},                                        // pause window title and pause overlay
    {28, "Menu"},                                          // not read by the program
    {29, "Resume"},                                        // pause window: resume
    {30, "Delete this profile and all of its progress?"},  // delete-profile question
    {31, "Custom cursor"},                                 // options: custom-cursor check box label
    {32, "New Profile"},                                   // new-profile window title
    {33, "The game is paused. What would you like to do?"},          // pause window text
    {34, "That name is already taken. Please choose another one."},  // name message
    {35, "A name needs at least 3 letters or digits."},              // name message
    {36, "0"},                                                       // level score (run time)
    {37, "0"},                                                       // running total (run time)
    {38, "Timed Play?"},                                             // timed-play question title
    {39, "Would you like to play against the clock? Timed levels give a bonus for the time left."},
    {40, "Timed"},                                // timed-play answer: yes
    {41, "Relaxed"},                              // timed-play answer: no
    {42, "Level score"},                          // results row label
    {43, "Level Complete!"},                      // results heading
    {44, "Total score"},                          // results row label (counts up)
    {45, "Pieces removed"},                       // results row label
    {46, "Power-ups used"},                       // results row label
    {47, "Here is how you did"},                  // results subheading (shown with the whole table)
    {48, "Largest group"},                        // results best move, mode 0
    {49, "Longest chain"},                        // results best move, mode 1
    {50, "Longest cascade"},                      // results best move, mode 2
    {51, "Longest cascade"},                      // results best move, mode 3
    {52, "Time's up!"},                           // timed play ran out
    {53, "+ Time"},                               // floating text of a time-bonus piece
    {54, "Click to continue"},                    // prompt under results, dialogues and credits
    {55, "Click anywhere to return to the map"},  // map picture-view prompt
    {56, "Score:"},                               // map: label before the score
    {57, "Brakmere"},                             // not read by the program
    {58, "0"},                                    // map score / chapter caption (run time)
    {59, "Level 1"},                              // map level caption (run time)
    {60, "Level"},                                // not read by the program
    {61, "Chapter"},                              // not read by the program
    {62, "Score"},                                // not read by the program
    {63, "Time"},                                 // not read by the program
    {64, "Bonus"},                                // not read by the program
    {65, "Combo"},                                // not read by the program
    {66, "Moves"},                                // not read by the program
    {67, "0"},                                    // results value: pieces removed (run time)
    {68, "0"},                                    // results value: power-ups used (run time)
    {69, "0"},                                    // results value: best move (run time)
    {70, "0"},                                    // results total, missing-piece count (run time)
    {71, "Brakmere"},                             // not read by the program
    {72, "Have a good game,"},                    // greeting; the player's name follows
    {73, "Welcome!"},                             // greeting line (run time)
    {74, "Click here to change the player"},      // main menu profile line
    {75, "Ready?"},                               // not read by the program
    {76, "Level 1"},                              // HUD level caption (run time)
    {77, "Go!"},                                  // not read by the program
    {78, "Hint"},                                 // not read by the program
    {79, "Pause"},                                // not read by the program
    {80, "Level"},                                // word before a level number
    {81, "Loading..."},                           // not read by the program
    {82, "Credits"},                              // options: credits button
    {83, "The Vorl Brakmere Quessit"},            // not read by the program
    {84, "Chapter"},                              // word before a chapter number
    {85, "The Mill by the Mere"},                 // chapter 1 name
    {86, "The Glimmer Grove"},                    // chapter 2 name
    {87, "The Windward Cliffs"},                  // chapter 3 name
    {88, "Brakmere Town"},                        // chapter 4 name
    {89, "The End"},                              // not read by the program
    // 90 to 93: the play modes' names, "<name> Mode", from the names the map's buttons show (below).
    // Tooltips (tooltip table rows).
    {94, "The relic of this level. Each level restores a part of it."},         // HUD relic
    {95, "Time left. Clear the level before the bar runs out."},                // HUD time bar
    {96, "Menu: pause the game, see the scores or leave the level."},           // HUD menu button
    {97, "Layers left. Clear every layer to call the goal piece."},             // HUD progress bar
    {98, "Combo lamps. Quick moves one after another light them up."},          // HUD combo lamps
    {99, "The level you are playing."},                                         // HUD level caption
    {100, "Your total score."},                                                 // HUD score
    {101, "Hammer: breaks one piece and every layer under it."},                // power-up 0
    {102, "Bomb: blows up a piece and all pieces around it."},                  // power-up 1
    {103, "Lightning: strikes several pieces at random."},                      // power-up 2
    {104, "Shuffle: mixes every piece on the board."},                          // power-up 3
    {105, "Play the game: continue your journey on the map."},                  // menu: play
    {106, "Options: sound, music, screen and effects."},                        // menu: options
    {107, "Click to choose another player or to make a new one."},              // menu: profile line
    {108, "The best players so far."},                                          // menu: high scores
    {109, "Leave the game."},                                                   // menu: quit
    {110, "Play in full screen or in a window."},                               // options: full screen
    {111, "Draw the game's own mouse pointer."},                                // options: cursor
    {112, "Turn the extra effects off on slow computers."},                     // options: effects
    {113, "Back to the main menu."},                                            // map: back
    {114, "Group mode: click a group of 3 or more like pieces."},               // map: mode 0
    {115, "Chain mode: drag a chain of 3 or more like pieces."},                // map: mode 1
    {116, "Swap mode: swap two neighbours to make rows of 3 or more."},         // map: mode 2
    {117, "Exchange mode: exchange a piece for yours to make rows of three."},  // map: mode 3
    {118, "Play the next level."},                                              // map: play
    {119, "Play on hexagonal boards."},                                         // map: hex shape
    {120, "Play on hexagonal and square boards, mixed."},                       // map: mixed shape
    {121, "Play on square boards."},                                            // map: rect shape
    {122, "Your progress through this chapter."},                               // map: level bar
    {123, "The stations of this chapter. Every three levels light one up."},    // map: stations
    {124, "Your total score."},                                                 // map: score
    {125, "Hide the map buttons and look at the picture."},                     // map: picture view
    {126, "Hint: shows a piece to find. It recharges slowly."},                 // scene: hint
    {127, "Pause the game."},                                                   // scene: pause
    // Hints (hint windows 50 to 68).
    {128,
     "Group mode: click a group of three or more touching pieces of the same kind to remove it. Pieces "
     "removed from a marked cell clear one of its layers."},
    {129,
     "Chain mode: hold the mouse button and drag through three or more like pieces that touch each other, "
     "then let go. Long chains make bombs."},
    {130, "Swap mode: swap two neighbouring pieces so that three or more like pieces line up."},
    {131,
     "Exchange mode: click a piece on the board to exchange it for the piece you hold. Make rows of three or "
     "more."},
    {132, "Combo! Quick moves one after another light up the combo lamps and give extra points."},
    {133, "A power-up is ready! Click its button, then click where it should strike."},
    {134, "A stone! It breaks when a piece next to it is removed."},
    {135, "A fixed block! It never falls. Remove the pieces around it to break it."},
    {136, "A locked piece! Use it in a move to break its lock."},
    {137, "A frozen piece! Remove pieces next to it to thaw it."},
    {138, "A wildcard! It joins a chain of any colour."},
    {139, "A special piece! Use it in a move to set it off."},
    {140, "Select a finished object above, then click the place in the picture where it belongs."},
    {141,
     "Choose how you play: the row of buttons at the top picks the board shape, the row at the bottom "
     "picks the play mode."},
    {142, "Each station on the right lights up as you win levels. Click Play to win the next one."},
    {143,
     "Find the hidden pieces in the picture and click them. Five pieces make one object in the panel "
     "above."},
    {144, "This is the map of your journey. Click Play to begin."},
    {145, "The goal piece has appeared! Bring it down to the bottom of its column to win the level."},
    {146, "You have finished the game! Your score is in the high-score table. You can play again for more."},
    // Default high-score names (at most 10 characters).
    {147, "Ilsa"},
    {148, "Marrow"},
    {149, "Tobin"},
    {150, "Wren"},
    {151, "Hollis"},
    {152, "Petra"},
    {153, "Quill"},
    {154, "Fenna"},
    {155, "Osric"},
    {156, "Bramble"},
    // High-score rows: names and scores (rebuilt at run time).
    {157, "1. Ilsa"},
    {158, "2. Marrow"},
    {159, "3. Tobin"},
    {160, "4. Wren"},
    {161, "5. Hollis"},
    {162, "6. Petra"},
    {163, "7. Quill"},
    {164, "8. Fenna"},
    {165, "9. Osric"},
    {166, "10. Bramble"},
    {167, "1000000"},
    {168, "900000"},
    {169, "800000"},
    {170, "700000"},
    {171, "600000"},
    {172, "500000"},
    {173, "400000"},
    {174, "300000"},
    {175, "200000"},
    {176, "100000"},
    {177, "Best"},      // not read by the program
    {178, "Score"},     // not read by the program
    {179, "Used"},      // scene: a slot whose object was used
    {180, "Scene"},     // word before a chapter-scene number
    {181, "Cascade!"},  // cascade words, by cascade count
    {182, "Double cascade!"},
    {183, "Triple cascade!"},
    {184, "Mega cascade!"},
    {185, "Reshuffle!"},  // automatic reshuffle
    {186, "Good!"},       // praise for a good move
    {187, "Great!"},      // praise for a great move
    // End credits: each group's first line is a heading, the others names.
    {188, "A game by"},
    {189, "The Vorl Workshop"},
    {190, "Programming"},
    {191, "The Vorl Workshop"},
    {192, "Pictures and Sound"},
    {193, "Made by the builder"},
    {194, "Testing"},
    {195, "Ilsa"},
    {196, "Marrow"},
    {197, "Tobin"},
    {198, "Thanks to"},
    {199, "Everyone who played"},
    {200, "Friends and family"},
    {201, "Thank you"},
    {202, "for playing"},
    {203, "The Vorl"},
    {204, "Brakmere"},
    {205, "Quessit"},
    {206, "Choose a board and a mode, then press Play"},  // map: bottom line
    {207, "The Vorl Brakmere Quessit"},                   // map: top line
    // Intro comic captions, one per slide.
    {208, "Long ago the Vorl kept their relics by the still waters of Brakmere."},
    {209, "Every season the people came to the mere to see them shine."},
    {210, "But one stormy night the great bell cracked and the relics shattered."},
    {211, "Their pieces were scattered over the shore, the grove and the cliffs."},
    {212, "Without the relics the lanterns of the town went dark."},
    {213, "Old Marrow, the keeper, remembered the old craft of mending."},
    {214, "He needed someone with sharp eyes and a patient hand."},
    {215, "Young Ilsa stepped forward."},
    {216, "Together they set out for the mill by the mere."},
    {217, "Every level mended brings a relic closer to whole."},
    {218, "Your quest begins now."},
    // Ending comic captions, one per slide.
    {219, "The last piece clicked into place."},
    {220, "The relics shone again over the mere."},
    {221, "One by one the lanterns of Brakmere lit up."},
    {222, "The great bell rang across the water."},
    {223, "The people came down to the shore to listen."},
    {224, "Old Marrow smiled for the first time in years."},
    {225, "Ilsa was named keeper of the relics."},
    {226, "The mill turned, the grove glimmered, the cliffs stood fast."},
    {227, "And the town celebrated through the night."},
    {228, "The story of the quest was told for many winters."},
    {229, "Thank you for mending Brakmere."},
    {230, "The End"},
    {231, "Brakmere"},  // not read by the program
    // Tutorial dialogues: speaker 0 is Ilsa, speaker 1 is Old Marrow.
    {232, "So this is the mill. The first pieces must be hidden somewhere here."},    // 71
    {233, "Look closely, Ilsa. Click every piece you find; five make one object."},   // 71
    {234, "Then I take each object to the place where it belongs."},                  // 71
    {235, "Here the relic waits in pieces. Clear the marked cells to mend it."},      // 72
    {236, "Every layer I clear brings the goal piece closer?"},                       // 72
    {237, "Yes. When all layers are gone, the goal piece falls in. Bring it down."},  // 72
    {238, "Then the level is won. Let's begin!"},                                     // 72
    {239, "Half of the chapter is done. Something stirs near the mill."},             // 73
    {240, "The scene between the levels is open. Press Play to go there."},           // 73
    {241, "More hidden pieces?"},                                                     // 73
    {242, "More pieces, and more places to use them."},                               // 73
    {243, "I'm ready."},                                                              // 73
    {244, "A new chapter begins. The grove is just ahead."},                          // 74
    {245, "We mended the mill. What waits for us now?"},                              // 74
    {246, "Lanterns that lost their light. Mind the frozen pieces."},                 // 74
    {247, "I will."},                                                                 // 74
    {248, "The grove! Even in the dark the leaves glimmer."},                         // 75
    {249, "The old lanterns are here somewhere. Find their pieces."},                 // 75
    {250, "Then the grove will shine again."},                                        // 75
    {251, "The wind is strong on the cliffs."},                                       // 76
    {252, "Hold on to the pieces. The cliffs guard the third relic."},                // 76
    {253, "Nothing will blow them away now."},                                        // 76
    {254, "Brakmere Town at last."},                                                  // 77
    {255, "The great bell is in the tower. Mend the last relic and it will ring."},   // 77
    {256, "Then the lanterns will all light up again."},                              // 77
    {257, "Every board can be played in different ways."},                            // 78
    {258, "Try the buttons on the map: other modes and other board shapes."},         // 78
    {259, "I will try them all."},                                                    // 78
};

}  // namespace

std::vector<std::string> BrakmereStrings() {
  std::vector<std::string> out(260);
  for (const Entry& e : kTexts) out[static_cast<size_t>(e.id)] = e.text;
  for (int m = 0; m < 4; ++m) out[static_cast<size_t>(90 + m)] = std::string(kModeNames[m]) + " Mode";
  return out;
}

}  // namespace content
