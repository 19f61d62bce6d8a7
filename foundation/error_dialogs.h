#pragma once
// The reporting operations: a message box with a fixed Japanese text and a code line
// "Code: KR07VX-1.0-<file id>-<line> [<code, 8 hex digits>]", owned by the main window.
// The fatal ones end the program by throwing CException_Internal (empty message) once the box
// is closed; the outermost handler then ends the run without another message.
//
// Every call site passes a five-digit source-file id (a constant per source file), the source
// line of the call and a code (a system error code, a loader's result code, or 0).

#include <string>

class CFilePath;

// Shows the fatal box, captioned "Velmora! - " + caption, and throws CException_Internal.
[[noreturn]] void RaiseFatalError(int fileId, int line, unsigned code, const std::string& caption,
                                  const std::string& message);

// A file cannot be opened: asks whether to go on. Returns when the program may continue (the
// caller goes on without the file); answered No, the program ends (box, then throw). After a Yes
// every later call returns at once for the rest of the run.
void ReportLoadError(int fileId, int line, unsigned code);
// The same failure when going on is impossible: box, then throw.
[[noreturn]] void RaiseLoadError(int fileId, int line, unsigned code);
// A loop ran past its iteration limit: asks, returns or ends like ReportLoadError.
// The loops of scripts ask every kPassesPerEndlessLoopReport passes.
inline constexpr int kPassesPerEndlessLoopReport = 1000000;
void ReportEndlessLoop(int fileId, int line, unsigned code);
// A write of file failed: always returns; answered Yes, later save errors are not reported.
void ReportSaveError(int fileId, int line, unsigned code, const CFilePath& file);
// A damaged data file: always returns.
void ReportDataError(int fileId, int line, unsigned code, const CFilePath& file);

// Fills out with the system's text for an errno value and returns it; a value the system has
// no text for gives "Unknown system error <code>".
std::string& FormatSystemError(std::string& out, unsigned code);

// From now on save errors are not reported (the start-up does this when it cannot create the
// player's data folder, after telling the player).
void SilenceSaveErrors();
// Marks a run that no one watches (a headless run): the endless-loop question still shows, but
// ends the program whatever its answer.
void SetUnattended(bool unattended);
// Whether a box of this file has been shown, and whether a save has failed (reported or not),
// since the flags were last reset: a run that had either does not end as a clean one.
bool HasShownErrorBox();
bool HasFailedToSave();

// Clears the three "do not report again" answers and what the run has reported, as at the start
// of a run. For tests.
void ResetErrorReportFlags();
