#pragma once
// The run-wide count that numbers decors: each decor takes the next number when it is built and
// when it is cloned. A recorded run keeps where the count started so that its replay numbers
// every decor the same way.

#include <cstdint>

// The next number; the count then moves on by one.
uint32_t NextInstanceNumber();
// The number the next decor will take, without taking it.
uint32_t PeekNextInstanceNumber();
// The count continues from `number` (a replay, a test).
void SetNextInstanceNumber(uint32_t number);
