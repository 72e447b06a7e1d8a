// Streamed music: long wave files played through a looping buffer refilled by a timer.
#pragma once

void refillTick();
void closeStream(int slot);
void cancelMusicFade();
