// Tables built once at start-up and shared by the race: the engine power curves and the
// trigonometric tables of whole degrees.
#pragma once

// Builds the three power curves from the program's curve bitmaps. 1 on success.
int buildEngineCurves();
void buildTrigTables();

// Fills the record table of the extras record with the default times when it is empty.
void setDefaultRecords();
