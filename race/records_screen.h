// The course records kept in the extras record and the records screen after a free race.
#pragma once

#include <cstddef>
#include <cstdint>

#include "race/race_services.h"

// An entry of the record table: 16 entries of 10 words from word 40 of the extras record.
enum RecordField { kRecordHundreds = 0, kRecordTens, kRecordUnits, kRecordTenths, kRecordCar, kRecordRaces };

int32_t* recordEntry(int entryIndex);  // none outside 0..15
// A time of four digits in tenths of seconds.
int recordTenths(const int32_t digits[4]);
// "%d%d%d.%d" of four digits.
void formatRecordTime(const int32_t digits[4], char* out, size_t size);
// The car tag shown after a record's time (" /GTA" ...); empty for an unknown car type.
const char* recordCarTag(int carType);

// Counts a race on the entry; when won (RaceOutcome::First) with a better time than the
// entry's, the last race time and the car become the record. 1 when the record was improved.
int checkRecord(int entryIndex, int carType, RaceOutcome outcome);

// Free play only: the records board with this race's result, the record kept up to date,
// until button 1.
void showRecordsScreen(int courseId, int carType, RaceOutcome outcome, int freePlay);
