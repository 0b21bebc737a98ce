// Putting the save block into the state of a new game.
#pragma once

// Sets Score, Level, GameMode, ShapeChoice, SceneMarker, IntroComicSeen and (game A) TimedPlay to
// their new-game values and clears the dialogue flags. With all it also clears the hint flags,
// GameCompleted and (game A) the level masks. Does not save.
void ResetProgress(bool all);
