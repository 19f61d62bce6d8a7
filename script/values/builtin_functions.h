#pragma once
// The 64 functions available in every script expression, whatever the scope: arithmetic, random
// numbers, type tests and conversions, colours, the clock and calendar, text replacement and the
// evaluation of an expression held in a string. The evaluation context consults them after the
// scope's own functions, passing itself as the object of every call.

class CNativeFunctionTable;

// Fills the table on the first call (seeding the random generator from the clock when nothing
// has seeded it yet) and returns it; later calls return it at once.
const CNativeFunctionTable& RegisterBuiltinFunctions();
