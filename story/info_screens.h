// The screens before a race: the pre-race menu and the information screens it opens
// (course, car, and the story car's tuning).
#pragma once

#include "race/race_services.h"

// The pre-race menu. Gives the course id and car type to race with: in the story the story
// course and car 0 (the menu shows the course that story course is raced on), in free play
// 20 + the chosen course and the chosen car (both kept in game.freeCourse / game.freeCar).
PreRaceChoice preRaceMenu(int freePlay, int storyCourse, int& courseId, int& carType);

// The course number (0-7) the menu shows for a story course (0-9); 0 for any other.
int storyCourseShown(int storyCourse);

// The course picture of the current course number with its name and description. With
// wait 1 it first waits for all controls to be released, then for button 1 (cursor sound,
// release).
void courseInfo(int wait);
// Free play: the chosen car's picture until button 1. Story: the tuning screen.
void carInfo(int freePlay);
// Sets up the story car (game.story words 8-13) until the player leaves from row 0.
void tuningScreen();
