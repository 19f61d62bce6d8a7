#pragma once
// Variable names as small numbers. Every name a script declares or reads as a local variable is
// entered once into one process-wide table, so that the stack of local variables finds a name by
// its number instead of by comparing text. Numbers count from 0 and are never reused: the table
// grows with the distinct names the program meets. Main thread only, as every script value: the
// table has no lock, and checked builds end the program on a use from another thread.

#include <string>

// The number of no name: nothing is ever declared under it.
constexpr int kNoVariableSymbol = -1;

// The number of the name, entered now when the name is new.
int InternVariableName(const std::string& name);
// The number of the name, or kNoVariableSymbol when it was never entered (then no variable of
// that name exists in any stack of local variables).
int FindVariableSymbol(const std::string& name);
