#pragma once
// The diagnosis report "UserData/Info.txt": a plain-text description of the computer, written
// once per start when IsDiagnosis is set and shown by the window menu's text viewer. Its
// wording, section order and line formats are fixed: a header, the software (system, DirectX,
// folders), the hardware (processor, memory, drives, graphics, sound), the program's version
// information and the base folder's entries. Shift-JIS text, lines ended with CR LF.

#include <string>

#include "foundation/file_path.h"

class CDiagnosisProbes;

// Where the report is written and where the window menu shows it from (the program's folder).
CFilePath DiagnosisReportFile();

// Writes the report from the probes in force, replacing the file once it is whole. When it cannot
// be created or written the save-error box says so and the old report stays.
void WriteDiagnosisReport(const CFilePath& path);
void WriteDiagnosisReport(const CFilePath& path, CDiagnosisProbes& probes);

// One value of the program file's version information, empty when there is none.
std::string GetModuleVersionString(const std::string& key);
