// The opening movie.
#pragma once

void playMovie(const char* path);
