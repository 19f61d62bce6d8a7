#pragma once
// The decor queries: nine built-in functions through which the scripts of Object decors and
// sub-stage decors ask about other decors inside expressions (whether one exists, where it is,
// how large, how opaque, how long its actions still run). Each takes one string, a decor path
// (or, for "IsExistDecor" and "GetRestActionTime", a path pattern) resolved from the decor that
// calls; the table's owner passes that decor as the call's object. Argument counts and types are
// checked when the expression compiles. A missing decor answers 0 (or false), except for the
// global positions, where it is a fatal internal error.
//
// The two tables hold the same functions and differ only in the source-file id of those fatal
// errors. Each is filled on first use and lives until the program ends. The stages' system
// functions hold the same nine, asked of the stage's root decor.

class CDecor;
class CNativeFunctionTable;

// Where a table's queries start from and where its fatal errors point.
struct CDecorQuerySite {
  int fileId;
  int globalXLine;
  int globalYLine;
  // The decor the paths are resolved from, given the object the table's owner passes.
  CDecor& (*subject)(void* object);
};

// Enters the nine queries, in their order, into the table.
void AddDecorQueries(CNativeFunctionTable& table, const CDecorQuerySite& site);

// The queries of script object decors (source-file id 20084).
const CNativeFunctionTable& ObjectDecorQueries();
// The queries of sub-stage decors (source-file id 20103).
const CNativeFunctionTable& SubStageDecorQueries();
