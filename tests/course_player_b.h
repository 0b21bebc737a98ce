// What a player does on game B's own screens, through a course::Driver: the page comics, turned
// one page per click, and the chapter map's book, which opens by itself on a new game and closes on
// a click. Everything the two games share is course::Player's.
#pragma once

#include <string>

#include "engine/globals.h"
#include "engine/shell_links.h"
#include "engine/transitions.h"
#include "scenes/back.h"
#include "scenes/map_scene.h"
#include "tests/course_driver.h"
#include "tests/course_player.h"

namespace course {

class PlayerB {
 public:
  PlayerB(Driver& d, Player& p) : d_(d), p_(p) {}

  // Turns the comic's pages with a click each, once the page has faded in, until the comic hands
  // over; `onPage` runs once on every page that has faded in and waits for its click. False when
  // the comic does not end in time.
  template <typename OnPage>
  bool ClickThroughComic(int maxFrames, OnPage onPage) {
    int lastPage = -1, fadedIn = -1;
    const bool ended = d_.Until(
        [&] {
          if (g_screenState != 8) return true;
          if (g_back.step != lastPage) {
            lastPage = g_back.step;
            pages_ += std::to_string(lastPage) + " ";
          }
          if (g_transitionRunning) return false;
          if (g_back.stepTimer2 >= 1.0f) {
            d_.Frame(5);  // the whole page on screen a moment
            if (g_screenState != 8 || g_transitionRunning || g_back.step != lastPage) return false;
            if (lastPage != fadedIn) onPage(fadedIn = lastPage);
            d_.Click(400, 300);
          }
          return g_screenState != 8;
        },
        maxFrames);
    return ended ? true : p_.Fail("the comic did not end (pages " + pages_ + ")");
  }
  // The pages shown by ClickThroughComic, in order.
  const std::string& Pages() const { return pages_; }

  // Waits for the chapter map's book to be open, then closes it with a click away from every
  // button and waits until it lies closed again.
  // A tutorial dialogue that opens with the book holds the map still; it is closed first.
  bool WaitForOpenBook(int maxFrames) {
    const bool open = d_.Until(
        [this] {
          if (UiDimming()) p_.DismissWindows();
          return g_mapScene.bookState == kBookOpen;
        },
        maxFrames);
    if (open) return true;
    return p_.Fail("the book did not open (book state " + std::to_string(g_mapScene.bookState) + ")");
  }
  bool CloseBook(int maxFrames) {
    if (g_mapScene.bookState != kBookOpen) return p_.Fail("the book is not open");
    int x = 0, y = 0;
    if (!AwayFromButtons(x, y)) return p_.Fail("no point of the map lies away from its buttons");
    d_.Click(x, y);
    if (d_.Until([] { return g_mapScene.bookState == kBookClosed; }, maxFrames)) return true;
    return p_.Fail("the book did not close (book state " + std::to_string(g_mapScene.bookState) + ")");
  }

 private:
  // A point of the map that no button's circle and no tooltip hotspot holds.
  static bool AwayFromButtons(int& x, int& y) {
    for (int py = 300; py < 560; py += 20)
      for (int px = 100; px < 600; px += 20) {
        bool free = true;
        for (int i = 0; i < 8 && free; ++i) {
          float cx = 0, cy = 0, r = 0;
          if (g_mapScene.ButtonCircle(i, cx, cy, r))
            free = (px - cx) * (px - cx) + (py - cy) * (py - cy) > (r + 10) * (r + 10);
        }
        if (free) {
          x = px;
          y = py;
          return true;
        }
      }
    return false;
  }

  Driver& d_;
  Player& p_;
  std::string pages_;
};

}  // namespace course
