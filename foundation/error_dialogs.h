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
// every later call returns at once for the rest of the run. In an unattended run (SetUnattended)
// the program ends whatever the answer.
void ReportLoadError(int fileId, int line, unsigned code);
// A picture that was read but is larger than the program holds: the same question, whose text
// says so instead of calling the file one that cannot be opened.
void ReportPictureTooLarge(int fileId, int line, unsigned code);
// The same failure when going on is impossible: box, then throw.
[[noreturn]] void RaiseLoadError(int fileId, int line, unsigned code);
// A loop ran past its iteration limit: asks, returns or ends like ReportLoadError.
// The loops of scripts ask every kPassesPerEndlessLoopReport passes.
inline constexpr int kPassesPerEndlessLoopReport = 1000000;
void ReportEndlessLoop(int fileId, int line, unsigned code);
// What a file that could not be written holds: the player's data (the run counts it as unsaved
// until ForgetFailedSave), or a report of the program's own (the start-up check's
// "UserData/Info.txt"), which its box told of and nothing else counts.
enum class ESavedFile { kPlayerData, kReport };
// A write of file failed: always returns; answered Yes, later save errors are not reported.
void ReportSaveError(int fileId, int line, unsigned code, const CFilePath& file,
                     ESavedFile kind = ESavedFile::kPlayerData);
// The same for a save refused because what it would hold is larger than a save file may be:
// the box says so and that the earlier file stays, naming file, with the code EFBIG.
void ReportSaveTooLarge(int fileId, int line, const CFilePath& file);
// A failure reported for file no longer counts as the player's data unsaved: a later write of it
// succeeded, or it was only a new file's name before it took the player's file's place.
void ForgetFailedSave(const CFilePath& file);
// A data file that did not read: the box names it as the OS does and says whether it is damaged
// or missing; always returns.
void ReportDataError(int fileId, int line, unsigned code, const CFilePath& file);

// Fills out with the system's text for an errno value and returns it; a value the system has
// no text for gives "Unknown system error <code>".
std::string& FormatSystemError(std::string& out, unsigned code);

// From now on save errors are not reported (the start-up does this when it cannot create the
// player's data folder, after telling the player).
void SilenceSaveErrors();
// Marks a run that no one watches (a headless run). Its questions still show, but those whose Yes
// would go on end the program whatever the answer: the load question (ReportLoadError), the
// endless-loop question, and the questions whether to reset the player's shared data (Share.dat),
// configuration (Config.ini), key map (Key.dat) or already-read record (Passage.dat) when it cannot
// be read. Going on would run without the game's data, or for ever, or overwrite the player's file
// at the end with values no one chose. The program then exits with 4 (an error ended the game), or
// with 3 when the question came during the start-up, before the game ran (the configuration's
// does); the player's files stay as they were.
void SetUnattended(bool unattended);
bool IsUnattended();
// Whether a box of this file has been shown since the flags were last reset, and whether a file
// of the player's data stands unsaved: its last write since then failed (reported or not), and no
// later one succeeded. A run that has either does not end as a clean one.
bool HasShownErrorBox();
bool HasFailedToSave();
// The OS path of the first of the player's files that stands unsaved, in the order their writes
// failed; empty when none does.
const std::string& GetFirstFailedSave();

// Clears the three "do not report again" answers and what the run has reported, as at the start
// of a run. For tests.
void ResetErrorReportFlags();
