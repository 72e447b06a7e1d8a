// Counts every allocation of the test program. Link target test_alloc_counter: it replaces the
// global operator new, so a program links it once and then counts all its allocations.
#pragma once

// Allocations made so far through any form of operator new.
long allocationCount();
// Bytes asked for by those allocations.
long long allocatedBytes();
