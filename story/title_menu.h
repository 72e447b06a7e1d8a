// The title menu: returns 1 quit, 2 a slot was loaded, 3 free play, 11-16 chapter 1-6.
#pragma once

int titleMenu();
