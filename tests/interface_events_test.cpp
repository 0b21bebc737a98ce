// The interface event handler: profiles, options, high scores, the timed-play question, the pause
// window's choices and quitting, each driven by the events the interface manager would send.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/high_scores.h"
#include "engine/progress_reset.h"
#include "platform/win32.h"
#include "tests/handler_test_fixture.h"

namespace {

namespace Kind = InterfaceEventKind;

// The helpers below open windows or seed profiles and save files; the tests then drive the open
// windows with Type, Click, Send and OnKey and check the result through OpenWindowIds, the globals
// and the files on disk.
class InterfaceEventsTest : public HandlerTest {
 protected:
  // The main menu entered without a profile: the first-profile window.
  void OpenFirstProfileWindow() { ASSERT_NE(OpenMenuWindow(InterfaceLayout::FirstProfile, false), nullptr); }
  // The profile list as the main menu opens it.
  CInterfaceWindow* OpenProfileList() {
    // The strings are built before the window opens and the list is refreshed after it, so the
    // refresh finds the window's list control; the tests then read the rows and selection through
    // List().
    BuildProfileStrings();
    CInterfaceWindow* w = OpenMenuWindow(InterfaceLayout::ProfileList, true);
    RefreshProfileList();
    return w;
  }
  // Control 6 is the profile list's list control; the tests read selectedRow and rowCount from it
  // and set selectedRow by hand before pressing a button.
  CInterfaceControl* List() { return g_interfaceManager.FindControl(6); }
  // Profiles with save files whose score slot is the profile's number.
  void MakeProfiles(const std::vector<std::u16string>& names, int current) {
    // Each profile gets its own save with Score set to 100 times its number plus one, so Ann's
    // save holds 100, Ben's 200 and Cat's 300; a later score of 300 then shows that Cat's save was
    // loaded.
    for (std::size_t i = 0; i < names.size(); ++i) {
      AddProfile(names[i]);
      // SaveProgress writes the current profile's save, so the current index is switched to each
      // new profile before saving.
      g_currentProfile = static_cast<int>(i);
      g_saveBlock[SaveSlot::Score] = 100 * static_cast<int>(i + 1);
      SaveProgress();
    }
    // The wanted current profile is set only after the loop, so users.dat records it rather than
    // the last profile made; g_saveBlock still holds the last profile's values.
    g_currentProfile = current;
    SaveUsers();
  }
  // users.dat read back from the disk.
  std::vector<std::u16string> SavedProfileNames() {
    // LoadUsers rebuilds g_profiles from users.dat and can change g_currentProfile, so the tests
    // check g_currentProfile afterwards to see which profile was stored as current.
    LoadUsers();
    std::vector<std::u16string> names;
    for (int i = 0; i < static_cast<int>(g_profiles.size()); ++i) names.push_back(ProfileName(i));
    return names;
  }
  // Window 17 is the message box; the stringId of its label tells which message is shown, and -1
  // means no message window or no label.
  static int MessageString() {
    const CInterfaceWindow* w = g_interfaceManager.FindWindow(17);
    if (!w) return -1;
    const CInterfaceControl* label = ControlOf(w, ControlType::Label);
    return label ? label->stringId : -1;
  }
};

// A two-letter name is refused with message 35, and a second press of OK must not stack a second
// message window.
TEST_F(InterfaceEventsTest, ShortNameOpensTheMessageOnce) {
  OpenFirstProfileWindow();
  Type(u"ab");
  Click(23, 2);
  Click(23, 2);  // pressing OK again while the message is open
  EXPECT_EQ(CountWindows(17), 1);
  EXPECT_EQ(MessageString(), 35);
  EXPECT_TRUE(g_profiles.empty());
  EXPECT_FALSE(g_transitionRunning);

  // Its OK closes it; the name window stays.
  Click(28, 17);
  EXPECT_EQ(OpenWindowIds(), (std::vector<int>{2}));
}

// The name check ignores case, and the refused name leaves the profile count and the current
// profile as they were.
TEST_F(InterfaceEventsTest, NameTakenInAnyCaseGivesMessage34) {
  MakeProfiles({u"bob"}, 0);
  OpenMenuWindow(InterfaceLayout::NewProfile, false);
  Type(u"Bob");
  Click(23, 2);
  EXPECT_EQ(MessageString(), 34);
  EXPECT_EQ(g_profiles.size(), 1u);
  EXPECT_EQ(g_currentProfile, 0);
}

// Typing "Ann" and overwriting its second character gives "A_n", which passes the typing path but
// not the save layer; OK then shows the same message 35 as a short name, and no users.dat is
// written.
TEST_F(InterfaceEventsTest, NameTheSaveLayerRefusesIsNotCreated) {
  OpenFirstProfileWindow();
  Type(u"Ann");
  // A character outside the string file's alphabet put straight into the box.
  CInterfaceControl* box = g_interfaceManager.FindControl(32);
  ASSERT_NE(box, nullptr);
  box->textBuffer[1] = u'_';
  Click(23, 2);
  EXPECT_TRUE(g_profiles.empty());
  EXPECT_EQ(MessageString(), 35);
  EXPECT_FALSE(Exists("users.dat"));
}

// Values from the old profile are planted in several save slots, named and raw, to prove that the
// new profile starts from a cleared block.
TEST_F(InterfaceEventsTest, NewProfileBecomesCurrentSavedAndReset) {
  MakeProfiles({u"Ann"}, 0);
  g_saveBlock[SaveSlot::Score] = 900;
  g_saveBlock[SaveSlot::Level] = 30;
  g_saveBlock[55] = 1;
  g_saveBlock[SaveSlot::GameCompleted] = 1;
  g_saveBlock[120] = 5;
  OpenMenuWindow(InterfaceLayout::NewProfile, false);
  Type(u"Zed42");
  g_interfaceManager.OnKey(13);  // Enter in the name box sends control 23

  ASSERT_EQ(g_profiles.size(), 2u);
  EXPECT_EQ(ProfileName(1), u"Zed42");
  EXPECT_EQ(g_profiles[1]->score, 0);
  EXPECT_EQ(g_currentProfile, 1);
  // Every planted slot is zero and SceneMarker is -1, the state of a new game.
  for (int slot : {int{SaveSlot::Score}, int{SaveSlot::Level}, 55, int{SaveSlot::GameCompleted}, 120})
    EXPECT_EQ(g_saveBlock[slot], 0) << slot;
  EXPECT_EQ(g_saveBlock[SaveSlot::SceneMarker], -1);
  // The greeting, string 73, is string 72 followed by a space, the name and " !".
  EXPECT_EQ(Text(73), Text(72) + u" Zed42 !");
  EXPECT_TRUE(g_transitionRunning);
  // The transition goes to target 3, the same target as loading a profile from the list.
  EXPECT_EQ(g_transitionTarget, 3);

  // On the disk: the list with the new profile current, and its new game.
  ASSERT_TRUE(Exists("Zed42.sav"));
  // The new profile's save is written at once, at the same 800 bytes as every other save.
  EXPECT_EQ(ReadBytes("Zed42.sav").size(), 800u);
  // users.dat keeps the profiles in creation order, with index 1 as current.
  EXPECT_EQ(SavedProfileNames(), (std::vector<std::u16string>{u"Ann", u"Zed42"}));
  EXPECT_EQ(g_currentProfile, 1);
}

TEST_F(InterfaceEventsTest, DeletingARowMakesTheRightProfileCurrent) {
  struct Case {
    int row;
    std::vector<std::u16string> left;
    int current;
    std::string goneFile;
  };
  // Deleting row 1 (Ben) leaves Cat current at index 1; deleting row 2 (Cat) leaves Ann current at
  // 0; deleting row 0 (Ann) moves Ben to row 0 as current.
  const Case cases[] = {
      {1, {u"Ann", u"Cat"}, 1, "Ben.sav"},  // the profile formerly in row 2
      {2, {u"Ann", u"Ben"}, 0, "Cat.sav"},
      {0, {u"Ben", u"Cat"}, 0, "Ann.sav"},
  };
  for (const Case& c : cases) {
    // Shell state and profiles are cleared on each pass, so each case starts from the same three
    // profiles and saves.
    ClearShellState();
    g_profiles.clear();
    MakeProfiles({u"Ann", u"Ben", u"Cat"}, 0);
    OpenProfileList();
    List()->selectedRow = c.row;
    // Control 8 on window 3 is the delete button; it opens the question window 11, and control 19
    // on that window confirms.
    Click(8, 3);
    ASSERT_EQ(OpenWindowIds(), (std::vector<int>{3, 11}));
    Click(19, 11);

    EXPECT_EQ(g_currentProfile, c.current) << c.row;
    EXPECT_FALSE(Exists(c.goneFile)) << c.row;
    // A fresh profile list on top, refreshed; the old windows closing.
    EXPECT_EQ(OpenWindowIds(), (std::vector<int>{3})) << c.row;
    // The refreshed list window is the last one in the manager's list.
    EXPECT_EQ(g_interfaceManager.windows.back()->id, 3);
    EXPECT_EQ(List()->selectedRow, c.current);
    // Two rows are left, so the delete button stays enabled.
    EXPECT_EQ(List()->rowCount, 2);
    EXPECT_EQ(g_interfaceManager.FindControl(8)->disabled, 0);
    EXPECT_EQ(SavedProfileNames(), c.left) << c.row;
    EXPECT_EQ(g_currentProfile, c.current);
  }
}

// Row 4 does not exist with two profiles, so confirming deletes nothing, even though no question
// window was opened first.
TEST_F(InterfaceEventsTest, DeleteChecksTheChosenRowFirst) {
  MakeProfiles({u"Ann", u"Ben"}, 1);
  OpenProfileList();
  List()->selectedRow = 4;
  Click(19, 11);
  EXPECT_EQ(g_profiles.size(), 2u);
  EXPECT_EQ(g_currentProfile, 1);
  EXPECT_TRUE(Exists("Ann.sav"));
  EXPECT_TRUE(Exists("Ben.sav"));
}

// Delete stays enabled with two profiles and is disabled once one is left.
TEST_F(InterfaceEventsTest, DeleteIsDisabledWithOneProfileLeft) {
  MakeProfiles({u"Ann", u"Ben"}, 0);
  OpenProfileList();
  EXPECT_EQ(g_interfaceManager.FindControl(8)->disabled, 0);
  List()->selectedRow = 0;
  Click(19, 11);
  EXPECT_EQ(g_profiles.size(), 1u);
  EXPECT_EQ(g_interfaceManager.FindControl(8)->disabled, 1);

  // Cancelling the question refreshes the list under it the same way.
  ClearShellState();
  OpenProfileList();
  // The button is enabled by hand so the test can see that cancelling (control 31 on window 11)
  // disables it again from the one-profile count.
  g_interfaceManager.FindControl(8)->disabled = 0;
  OpenMenuWindow(InterfaceLayout::DeleteProfile, true);
  Click(31, 11);
  EXPECT_EQ(OpenWindowIds(), (std::vector<int>{3}));
  EXPECT_EQ(g_interfaceManager.FindControl(8)->disabled, 1);
}

// Score is zeroed so that a score of 300 after OK can only come from loading Cat's save.
TEST_F(InterfaceEventsTest, ProfileListOkLoadsTheChosenProfile) {
  MakeProfiles({u"Ann", u"Ben", u"Cat"}, 0);
  g_saveBlock[SaveSlot::Score] = 0;
  OpenProfileList();
  // A row chosen in the list is only read by the buttons.
  Send(Kind::ListRowChosen, 6, 3, 2);
  EXPECT_EQ(g_currentProfile, 0);
  List()->selectedRow = 2;
  // Control 4 is the list window's OK; it reads selectedRow, loads that profile's save and starts
  // the transition to target 3.
  Click(4, 3);
  EXPECT_EQ(g_currentProfile, 2);
  EXPECT_EQ(g_saveBlock[SaveSlot::Score], 300);
  EXPECT_EQ(g_transitionTarget, 3);
  // Called only to read users.dat back, which must now hold Cat as the current profile.
  SavedProfileNames();
  EXPECT_EQ(g_currentProfile, 2);
}

// The options window 1 is opened from the pause window by control 34, with both volumes set
// beforehand.
TEST_F(InterfaceEventsTest, OnlyTheOptionsOkWritesSettings) {
  g_soundVolume = 0.5f;
  g_musicVolume = 0.25f;
  g_effectsOn = 1;
  g_screenState = 4;
  OpenMenuWindow(InterfaceLayout::PauseMenu, true);
  Click(34, 6);
  ASSERT_EQ(OpenWindowIds(), (std::vector<int>{6, 1}));
  CInterfaceControl* sound = g_interfaceManager.FindControl(2);
  CInterfaceControl* music = g_interfaceManager.FindControl(3);
  ASSERT_GT(sound->maximum, 0);
  // Slider values are the stored volumes scaled to the slider maximum and rounded up; a maximum of
  // 10 would turn 0.25 into ceil(2.5) = 3.
  EXPECT_EQ(sound->value, static_cast<int>(std::ceil(sound->maximum * 0.5f)));
  EXPECT_EQ(music->value, static_cast<int>(std::ceil(music->maximum * 0.25f)));
  // Box 21 reads as the inverse of g_effectsOn: it is unchecked while effects are on, and ticking
  // it turns effects off.
  EXPECT_EQ(g_interfaceManager.FindControl(21)->checked, 0);
  EXPECT_EQ(g_interfaceManager.FindControl(18), nullptr);  // no credits button from the pause window

  // Moving a slider or ticking a box changes the globals at once but writes no settings.dat.
  sound->value = sound->maximum;
  Send(Kind::SliderMoved, 2, 1);
  g_interfaceManager.FindControl(21)->checked = 1;
  Send(Kind::CheckToggled, 21, 1);
  EXPECT_EQ(g_soundVolume, 1.0f);
  EXPECT_EQ(g_effectsOn, 0);
  EXPECT_FALSE(Exists("settings.dat"));

  // The pause window's other buttons write nothing either.
  Click(33, 6);
  Click(31, 7);
  EXPECT_FALSE(Exists("settings.dat"));

  // Only control 31 of the options window writes the file.
  Click(31, 1);
  ASSERT_TRUE(Exists("settings.dat"));
  const Bytes bytes = ReadBytes("settings.dat");
  ASSERT_EQ(bytes.size(), kSettingsFileSize);
  float stored = 0.0f;
  // The first four bytes hold the sound volume as a float; byte 10 holds the effects flag.
  std::memcpy(&stored, bytes.data(), 4);
  EXPECT_EQ(stored, 1.0f);
  EXPECT_EQ(bytes[10], 0);  // effects
}

// StartSilentSound returns a sound manager whose slot volumes the test can read.
TEST_F(InterfaceEventsTest, VolumeSlidersChangeTheSoundAtOnce) {
  CSoundManager* sound = StartSilentSound();
  g_soundVolume = 1.0f;
  g_musicVolume = 1.0f;
  OpenMenuWindow(InterfaceLayout::OptionsMenu, true);
  FillOptionsWindow();
  CInterfaceControl* slider = g_interfaceManager.FindControl(2);
  slider->value = slider->maximum / 2;
  Send(Kind::SliderMoved, 2, 1);
  // The expected ratio uses the same integer halving as the slider value, so an odd maximum still
  // matches.
  const float half = static_cast<float>(slider->maximum / 2) / static_cast<float>(slider->maximum);
  EXPECT_FLOAT_EQ(g_soundVolume, half);
  // The sound volume maps to -3500 times (1 - volume), so an exact half gives -1750 and full
  // volume gives 0.
  EXPECT_FLOAT_EQ(sound->Slot(0)->volume, -3500.0f * (1.0f - half));
  EXPECT_FLOAT_EQ(sound->Slot(kMusicMenu)->volume, 0.0f);  // music at full volume

  g_interfaceManager.FindControl(3)->value = 0;
  Send(Kind::SliderMoved, 3, 1);
  EXPECT_EQ(g_musicVolume, 0.0f);
  // A music volume of zero maps to DSBVOLUME_MIN instead of the linear scale, and the sound slot
  // keeps its earlier value.
  EXPECT_EQ(sound->Slot(kMusicPlay)->volume, static_cast<float>(DSBVOLUME_MIN));
  EXPECT_FLOAT_EQ(sound->Slot(0)->volume, -3500.0f * (1.0f - half));
  EXPECT_FALSE(Exists("settings.dat"));
}

// On an 800 x 600 work area the custom cursor cannot be turned off, because clearing box 20 ticks
// it again; a work area larger in either size accepts the change.
TEST_F(InterfaceEventsTest, CursorBoxOnASmallDesktopStaysTicked) {
  struct Case {
    int width, height;
    unsigned char expected;
  };
  for (const Case& c : {Case{800, 600, 1}, Case{1024, 768, 0}, Case{800, 700, 0}}) {
    ClearShellState();
    g_workAreaWidth = c.width;
    g_workAreaHeight = c.height;
    g_customCursor = 1;
    OpenMenuWindow(InterfaceLayout::OptionsMenu, true);
    FillOptionsWindow();
    CInterfaceControl* box = g_interfaceManager.FindControl(20);
    ASSERT_EQ(box->checked, 1);
    box->checked = 0;  // the player clears it
    Send(Kind::CheckToggled, 20, 1);
    EXPECT_EQ(box->checked, c.expected) << c.width << "x" << c.height;
    EXPECT_EQ(g_customCursor, c.expected);
    // The system cursor: hidden with the custom one, else the arrow.
    const HCURSOR shown = SetCursor(nullptr);
    EXPECT_EQ(shown == nullptr, c.expected == 1);
  }
}

// hs.dat does not exist before the quit, so if it exists afterwards the quit wrote it.
TEST_F(InterfaceEventsTest, QuitSavesProgressAndScoresAndPostsQuit) {
  MakeProfiles({u"Ann"}, 0);
  g_saveBlock[SaveSlot::Score] = 4321;
  g_saveBlock[SaveSlot::Level] = 7;
  SetDefaultHighScores();
  ASSERT_FALSE(Exists("hs.dat"));
  OpenMenuWindow(InterfaceLayout::QuitQuestion, true);
  // Control 35 on the quit question, window 8, confirms.
  Click(35, 8);
  EXPECT_EQ(g_quitting, 1);
  MSG m{};
  // The quit is posted as WM_QUIT on the thread's queue, and PM_REMOVE takes it off the queue.
  EXPECT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  const Bytes saved = ReadBytes("Ann.sav");
  ASSERT_EQ(saved.size(), 800u);
  // The save starts with Score and then Level as little-endian 32-bit values.
  EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 8), Le32({4321, 7}));
  EXPECT_TRUE(Exists("hs.dat"));
}

// The failed-save box fits the moment: a save that fails as the player quits says that the game
// ends and what is lost; one that fails during play says the game goes on.
TEST_F(InterfaceEventsTest, TheFailedSaveBoxSaysWhetherTheGameGoesOn) {
  // The handler replaces the real message box: it records each text and answers IDOK, so no box
  // appears.
  std::vector<std::string> boxes;
  SetMessageBoxHandlerForTests([&](std::u16string text, std::u16string, UINT) {
    boxes.push_back(ToUtf8(text));
    return IDOK;
  });
  struct Case {
    const char* what;
    bool quit;
    const char* says;
    const char* never;
  };
  const Case cases[] = {
      {"quitting", true, "The game ends now", "go on playing"},
      {"playing", false, "You can go on playing", "ends now"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearShellState();
    ReleaseAllUserFiles();
    boxes.clear();
    g_profiles.clear();
    MakeProfiles({u"Ann"}, 0);
    // An ENOSPC write fault aimed at Ann's save makes the next save fail with a full disk.
    InjectFileFaultForTests(FileFault::kWrite, 1, ENOSPC, "Ann.sa");
    if (c.quit) {
      OpenMenuWindow(InterfaceLayout::QuitQuestion, true);
      Click(35, 8);
    } else {
      SaveProgress();
    }
    ClearFileFaultsForTests();
    // Each case shows exactly one box, naming the file and the reason.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(c.says), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[0].find(c.never), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Ann.sav\n"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("(the disk is full)"), std::string::npos) << boxes[0];
  }
  // Removes the test handler so later tests use the normal message box again.
  SetMessageBoxHandlerForTests(nullptr);
}

// Cancel (control 31) on the quit question clears menu item 3's activation and closes the window
// without quitting.
TEST_F(InterfaceEventsTest, QuitCancelRearmsTheMenuItem) {
  g_screenState = 3;
  g_back.itemActivated[3] = 1.0f;
  OpenMenuWindow(InterfaceLayout::QuitQuestion, true);
  Click(31, 8);
  EXPECT_EQ(g_back.itemActivated[3], 0.0f);
  EXPECT_EQ(g_quitting, 0);
  MSG m{};
  // PM_NOREMOVE only looks at the queue and leaves it as it was.
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  EXPECT_TRUE(OpenWindowIds().empty());
}

// Control 16 on the pause window opens question 18, and control 29 on it confirms leaving; the
// save is written and the target depends on where the player left.
TEST_F(InterfaceEventsTest, LeavingThroughThePauseWindow) {
  struct Case {
    const char* what;
    int state, level, marker;
    int target, arg;
    bool reset;
  };
  // Only the first scene of a new game (state 6, Level 0, marker -1) goes to target 3 and resets
  // the save; a later scene, Level 24 with marker -1, and a level all go to target 5 with argument
  // 1 and keep the progress.
  const Case cases[] = {
      {"first scene of a new game", 6, 0, -1, 3, 0, true},
      {"a later chapter scene", 6, 12, 0, 5, 1, false},
      {"the opening scene of chapter 2", 6, 24, -1, 5, 1, false},
      {"a level", 4, 0, -1, 5, 1, false},
  };
  for (const Case& c : cases) {
    ClearShellState();
    g_profiles.clear();
    MakeProfiles({u"Ann"}, 0);
    g_screenState = c.state;
    g_saveBlock[SaveSlot::Score] = 500;
    g_saveBlock[SaveSlot::Level] = c.level;
    g_saveBlock[SaveSlot::SceneMarker] = c.marker;
    // Raw slot 52 is set so that a reset can also be seen outside Score and Level.
    g_saveBlock[52] = 1;
    OpenMenuWindow(InterfaceLayout::PauseMenu, true);
    Click(16, 6);
    ASSERT_EQ(OpenWindowIds(), (std::vector<int>{6, 18})) << c.what;
    Click(29, 18);

    EXPECT_TRUE(g_transitionRunning) << c.what;
    EXPECT_EQ(g_transitionTarget, c.target) << c.what;
    EXPECT_EQ(g_transitionArg1, c.arg) << c.what;
    // Effects on: the windows are gone at once.
    EXPECT_TRUE(g_interfaceManager.windows.empty()) << c.what;
    const Bytes saved = ReadBytes("Ann.sav");
    ASSERT_EQ(saved.size(), 800u);
    const Bytes score(saved.begin(), saved.begin() + 4);
    // The first four bytes of the file are Score: 0 after a reset, else 500.
    EXPECT_EQ(score, Le32({c.reset ? 0 : 500})) << c.what;
    EXPECT_EQ(g_saveBlock[52], c.reset ? 0 : 1) << c.what;
    EXPECT_EQ(g_saveBlock[SaveSlot::Level], c.reset ? 0 : c.level) << c.what;
  }
}

// pausePressed survives cancelling the leave question and is cleared only by resume.
TEST_F(InterfaceEventsTest, LeaveLevelCancelAndResume) {
  g_screenState = 6;
  g_back.pausePressed = 1;
  OpenMenuWindow(InterfaceLayout::PauseMenu, true);
  Click(16, 6);
  Click(28, 18);  // the question's cancel
  EXPECT_EQ(OpenWindowIds(), (std::vector<int>{6}));
  EXPECT_EQ(g_back.pausePressed, 1);
  Click(31, 6);  // resume
  EXPECT_TRUE(OpenWindowIds().empty());
  EXPECT_EQ(g_back.pausePressed, 0);
  EXPECT_FALSE(g_transitionRunning);
}

// The timed-play question, window 27, starts with TimedPlay at -1; control 37 with the intro
// unseen sets it to 1 and goes to target 8, while control 38 with the intro seen sets it to 0 and
// goes to target 5.
TEST_F(InterfaceEventsTest, TimedPlayAnswer) {
  struct Case {
    int control, introSeen;
    int timed, target;
  };
  for (const Case& c : {Case{37, 0, 1, 8}, Case{38, 1, 0, 5}}) {
    ClearShellState();
    g_screenState = 3;
    g_saveBlock[SaveSlot::TimedPlay] = -1;
    g_saveBlock[SaveSlot::IntroComicSeen] = c.introSeen;
    CInterfaceWindow* question = OpenMenuWindow(InterfaceLayout::TimedPlayQuestion, true);
    Click(c.control, 27);
    EXPECT_EQ(g_saveBlock[SaveSlot::TimedPlay], c.timed);
    // The question closes without a fade or a slide.
    EXPECT_EQ(question->fadeOut, 0);
    EXPECT_EQ(question->slideOut, 0);
    EXPECT_EQ(g_transitionTarget, c.target);
    // Answering writes no settings, unlike cancelling.
    EXPECT_FALSE(Exists("settings.dat"));
  }
  // Its cancel saves the settings and re-arms Play.
  ClearShellState();
  g_screenState = 3;
  g_back.itemActivated[0] = 1.0f;
  OpenMenuWindow(InterfaceLayout::TimedPlayQuestion, true);
  Click(31, 27);
  EXPECT_EQ(g_back.itemActivated[0], 0.0f);
  EXPECT_TRUE(Exists("settings.dat"));
  EXPECT_FALSE(g_transitionRunning);
}

// The player's total is the saved Score plus the running levelScore, and list control 36 keeps the
// highlighted row in stringId.
TEST_F(InterfaceEventsTest, PauseHighScoresHighlightThePlayersRow) {
  MakeProfiles({u"Ann"}, 0);
  SetDefaultHighScores();
  g_saveBlock[SaveSlot::Score] = 450000;
  g_board.levelScore = 100000.7f;  // 550,000 with the level in progress: row 5
  OpenMenuWindow(InterfaceLayout::PauseMenu, true);
  Click(33, 6);
  const CInterfaceControl* list = g_interfaceManager.FindControl(36);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->stringId, 5);
  // The high-score window opened from the pause window slides by 200.
  EXPECT_EQ(g_interfaceManager.windows.back()->slideDy, 200.0f);
  // levelScore is reset so that later tests start from zero.
  g_board.levelScore = 0.0f;
}

// Control 7 on the profile list opens the name window 2 without sliding, while delete (control 8)
// opens question 11 sliding.
TEST_F(InterfaceEventsTest, MenuButtonsOpenTheirWindows) {
  MakeProfiles({u"Ann", u"Ben"}, 0);
  OpenProfileList();
  Click(7, 3);
  const CInterfaceWindow* created = g_interfaceManager.windows.back();
  EXPECT_EQ(created->id, 2);
  EXPECT_EQ(created->sliding, 0);
  EXPECT_NE(g_interfaceManager.FindControl(31), nullptr);  // with its cancel button
  Click(31, 2);
  EXPECT_EQ(OpenWindowIds(), (std::vector<int>{3}));
  Click(8, 3);
  EXPECT_EQ(g_interfaceManager.windows.back()->id, 11);
  EXPECT_EQ(g_interfaceManager.windows.back()->sliding, 1);

  // The options' credits button, and a timed window that ended.
  Click(18, 1);
  // Credits (control 18 on options window 1) start a transition to target 7.
  EXPECT_EQ(g_transitionTarget, 7);
  CInterfaceWindow* timed = OpenMenuWindow(InterfaceLayout::QuitQuestion, false);
  // A TimedOut event for window 8 closes it without a fade.
  Send(Kind::TimedOut, -1, 8);
  EXPECT_EQ(timed->closing, 1);
  EXPECT_EQ(timed->fadeOut, 0);
}

TEST_F(InterfaceEventsTest, HintConfirmationClosesTheHint) {
  OpenMenuWindow(InterfaceLayout::ProfileList, false);
  // Hint window 50 opens over the profile list, and its confirm image closes only the hint.
  const WindowLayout hint = GetHintWindowLayout(50);
  g_interfaceManager.OpenWindow(hint.table, hint.length, true, true, true, true, false, 0.0f, false, false,
                                0.0f, 0.0f);
  ASSERT_NE(g_interfaceManager.FindControl(kConfirmImageId), nullptr);
  Click(kConfirmImageId, 50);
  EXPECT_EQ(OpenWindowIds(), (std::vector<int>{3}));
}

}  // namespace
