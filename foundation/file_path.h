#pragma once
// File names. Every file name in the system travels as a CFilePath: cheap to copy, because all
// copies share one record, and computing the forms of the name the rest of the system needs
// once, on first use. Beside it stand the path-string helpers (all Shift-JIS aware; only
// single-byte characters are ever compared), the process-wide base directory against which
// relative names resolve, and the lookup of the program's own file.
//
// The internal separator is '\'; '/' is accepted wherever a separator is looked for. Names
// compare lower-cased in ASCII letters only.

#include <string>

#include "foundation/serializable.h"

// The one heap record that all copies of a path share. The raw name never changes; each derived
// name is computed at most once and then kept, even when the base directory changes later.
struct CPathRecord {
  int referenceCount = 1;
  std::string rawName;
  std::string absoluteName;  // CanonicalizeName of the raw name
  std::string lowerName;     // the absolute name lower-cased: the key for equality and caches
  std::string relativeName;  // MakeRelativeName of the absolute name: the stored form
  std::wstring wideName;     // the absolute name as wide characters
};

class CFilePath : public CSerializable {
 public:
  CFilePath();
  CFilePath(const char* name);  // a null pointer gives an empty name
  CFilePath(const std::string& name);
  CFilePath(const CFilePath& other);
  CFilePath& operator=(const CFilePath& other);
  virtual ~CFilePath();

  // The raw name, as the path was made.
  const std::string& GetRawName() const;
  // The absolute name (CanonicalizeName of the raw name), for opening and for messages.
  const std::string& GetName() const;
  // The absolute name lower-cased.
  const std::string& GetLowerName() const;
  // The absolute name as wide characters.
  const std::wstring& GetWideName() const;
  // The lower-cased name relative to the base directory: the form stored in save files.
  std::string GetFullPath() const;
  std::string GetFileName() const;   // after the last separator
  std::string GetDirectory() const;  // before the last separator
  std::string GetExtension() const;  // lower-cased, without the dot

  // True when both share one record or their lower-case names are equal byte for byte.
  bool Equals(const CFilePath& other) const;

  // Writing stores GetFullPath; reading rebinds the path to a new record made from the stored
  // text. When the read fails (CException_IO) the path keeps its old record.
  void Serialize(CSerialStream& stream) override;

 private:
  void Release();

  CPathRecord* m_record;
};

// ---- Path strings ----

// Lower-cases A-Z in place; double-byte characters are left alone.
void ToLowerSjis(std::string& text);
// '/' to '\' and '\' to '/' in place (single-byte characters only).
void ToBackslashes(std::string& text);
void ToForwardSlashes(std::string& text);

// The text before the last '\' or '/'; the whole text when there is none.
std::string GetDirectoryPart(const std::string& text);
// The text after the last '\' or '/'; the whole text when there is none.
std::string GetFilePart(const std::string& text);
// The drive of the text's absolute form (an ASCII letter and ':' at its start); empty when it
// has none. A ':' anywhere else is part of a name.
std::string GetDrivePart(const std::string& text);
// The text before the last '.'; unchanged when there is none.
std::string RemoveExtension(const std::string& text);
// RemoveExtension of GetFilePart.
std::string GetFileTitle(const std::string& text);
// The text after the last '.' of GetFilePart, lower-cased; empty when there is no '.'.
std::string GetExtensionPart(const std::string& text);

// The absolute name: '/' becomes '\'; a relative name gets the base directory (as it is now; an
// empty base leaves it relative) in front, a name rooted at '\' the base's drive, and a drive
// (a letter and ':' at the start) is followed by '\'. UNC names are left as they are. No '.' or
// '..' is resolved.
std::string CanonicalizeName(const std::string& text);
// The stored form: lower-cased and relative to the base directory ("..\" for each folder of the
// base not shared with the name; ".\" in front of one that would read back as another name:
// empty, or beginning like a drive or with a separator); the lower-cased name itself when the two
// lie under different roots (drives, or server shares).
std::string MakeRelativeName(const std::string& absoluteName);
// Resolves '.' and '..' components. '..' never climbs above a root or a share; a relative text
// keeps the '..' it cannot resolve. A relative text whose components all cancel out gives the
// empty text (the current folder).
std::string NormalizePath(const std::string& text);
// path relative to the folder base (how scripts name files relative to their own folder).
// Rooted paths (a leading '\', a UNC name, a drive) are returned as they are, with '\' separators.
std::string ResolvePath(const std::string& base, const std::string& path);

// ---- Base directory and program file ----

// Sets the base directory against which relative names resolve ('/' stored as '\'), adding a
// trailing '\' when it has none. An empty text clears it.
void SetBaseDirectory(const std::string& directory);
// The base directory; while none is set, the program directory becomes the base.
std::string GetBaseDirectory();
// The folder of the program file, ending with '\'; computed once.
std::string GetProgramDirectory();
// The absolute name of the running program's file, computed once. Ends the program with a clear
// message when the running program's file cannot be found.
std::string GetProgramFilePath();

// The program file as the system reported it (an absolute Shift-JIS name): that name, with '\'
// separators, when it names an existing file (not a folder); otherwise a message box names the
// place and the process exits with code 1. Used by GetProgramFilePath.
std::string ConfirmProgramFile(const std::string& reportedName);
