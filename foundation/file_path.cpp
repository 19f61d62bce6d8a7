#include "foundation/file_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_system.h"
#include "foundation/main_thread.h"
#include "foundation/serial_stream.h"
#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"
#include "platform/platform.h"

namespace {

constexpr int kFilePathSourceId = 10110;

// Set once at start-up by the shell, or by tests; empty until then. Ends with '\' when set.
// Main thread only: read through BaseDirectory.
std::string g_baseDirectory;

const std::string& BaseDirectory() {
  AssertMainThread();
  return g_baseDirectory;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Calls visit(pos) for every single-byte character, in order, until visit returns false.
template <typename Visit>
void ForEachSingleByte(const std::string& text, Visit visit) {
  for (int pos = 0; pos < static_cast<int>(text.size()); pos = NextSjisPos(text, pos)) {
    if (SjisCharLength(text, pos) == 1 && !visit(pos)) return;
  }
}

// The position of the last single-byte '\' or '/', or -1.
int FindLastSeparator(const std::string& text) {
  int found = -1;
  ForEachSingleByte(text, [&](int pos) {
    if (IsSeparator(text[pos])) found = pos;
    return true;
  });
  return found;
}

// Replaces every single-byte from by to.
void ReplaceSingleByte(std::string& text, char from, char to) {
  ForEachSingleByte(text, [&](int pos) {
    if (text[pos] == from) text[pos] = to;
    return true;
  });
}

bool IsUncName(const std::string& text) {
  return text.size() >= 2 && text[0] == '\\' && text[1] == '\\';
}

// True when a single '\' roots the text (it begins with one, but not with two).
bool IsRootedWithoutDrive(const std::string& text) {
  return !text.empty() && text[0] == '\\' && !IsUncName(text);
}

bool EndsWithSeparator(const std::string& text) {
  std::string last = LastSjisChar(text);
  return last.size() == 1 && IsSeparator(last[0]);
}

std::string WithBackslashes(std::string text) {
  ToBackslashes(text);
  return text;
}

std::string Lowered(std::string text) {
  ToLowerSjis(text);
  return text;
}

// The length of the text's drive prefix: 2 for an ASCII letter and ':' at its start, else 0. A
// ':' anywhere else is part of a name.
int DrivePrefixLength(const std::string& text) {
  const bool letter =
      !text.empty() && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
  return letter && text.size() >= 2 && text[1] == ':' ? 2 : 0;
}

// The text's drive prefix ("C:"); empty when it has none.
std::string DrivePrefix(const std::string& text) { return text.substr(0, DrivePrefixLength(text)); }

// The drive of the base directory, put in front of names rooted at '\'. A base that is itself
// rooted without a drive (every base on this platform) has none; asking the base's own absolute
// form then would only ask this question again.
std::string BaseDrivePart() {
  const std::string& base = BaseDirectory();
  if (IsRootedWithoutDrive(WithBackslashes(base))) return std::string();
  return GetDrivePart(base);
}

// The file exists and is not a folder. The name is absolute and taken as it is, whatever the
// base directory.
bool IsExistingFile(const std::string& name) {
  struct stat info;
  return stat(ResolveOsPath(name).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

// ---- CFilePath ----

CFilePath::CFilePath() : m_record(new CPathRecord) {}

CFilePath::CFilePath(const char* name) : m_record(new CPathRecord) {
  if (name) m_record->rawName = name;
}

CFilePath::CFilePath(const std::string& name) : m_record(new CPathRecord) {
  m_record->rawName = name;
}

CFilePath::CFilePath(const CFilePath& other) : m_record(other.m_record) {
  ++m_record->referenceCount;
}

CFilePath& CFilePath::operator=(const CFilePath& other) {
  if (m_record != other.m_record) {
    ++other.m_record->referenceCount;
    Release();
    m_record = other.m_record;
  }
  return *this;
}

CFilePath::~CFilePath() { Release(); }

void CFilePath::Release() {
  if (--m_record->referenceCount == 0) delete m_record;
  m_record = nullptr;
}

const std::string& CFilePath::GetRawName() const { return m_record->rawName; }

const std::string& CFilePath::GetName() const {
  if (m_record->absoluteName.empty()) m_record->absoluteName = CanonicalizeName(m_record->rawName);
  return m_record->absoluteName;
}

const std::string& CFilePath::GetLowerName() const {
  if (m_record->lowerName.empty()) m_record->lowerName = Lowered(GetName());
  return m_record->lowerName;
}

const std::wstring& CFilePath::GetWideName() const {
  if (m_record->wideName.empty()) m_record->wideName = AnsiToWide(GetName());
  return m_record->wideName;
}

std::string CFilePath::GetFullPath() const {
  if (m_record->relativeName.empty()) m_record->relativeName = MakeRelativeName(GetName());
  return m_record->relativeName;
}

std::string CFilePath::GetFileName() const { return GetFilePart(GetName()); }
std::string CFilePath::GetDirectory() const { return GetDirectoryPart(GetName()); }
std::string CFilePath::GetExtension() const { return GetExtensionPart(GetName()); }

bool CFilePath::Equals(const CFilePath& other) const {
  return m_record == other.m_record || GetLowerName() == other.GetLowerName();
}

void CFilePath::Serialize(CSerialStream& stream) {
  if (stream.IsWriting()) {
    std::string stored = GetFullPath();
    stream.TransferString(stored);
    return;
  }
  std::string stored;
  stream.TransferString(stored);  // throws before anything changes when the data ends
  *this = CFilePath(stored);
}

// ---- Path strings ----

void ToLowerSjis(std::string& text) {
  ForEachSingleByte(text, [&](int pos) {
    if (text[pos] >= 'A' && text[pos] <= 'Z') text[pos] = static_cast<char>(text[pos] - 'A' + 'a');
    return true;
  });
}

void ToBackslashes(std::string& text) { ReplaceSingleByte(text, '/', '\\'); }
void ToForwardSlashes(std::string& text) { ReplaceSingleByte(text, '\\', '/'); }

std::string GetDirectoryPart(const std::string& text) {
  int separator = FindLastSeparator(text);
  return separator < 0 ? text : text.substr(0, separator);
}

std::string GetFilePart(const std::string& text) {
  int separator = FindLastSeparator(text);
  return separator < 0 ? text : text.substr(separator + 1);
}

std::string GetDrivePart(const std::string& text) { return DrivePrefix(CanonicalizeName(text)); }

std::string RemoveExtension(const std::string& text) {
  int dot = FindLastCharSjis(text, '.');
  return dot < 0 ? text : text.substr(0, dot);
}

std::string GetFileTitle(const std::string& text) { return RemoveExtension(GetFilePart(text)); }

std::string GetExtensionPart(const std::string& text) {
  std::string file = GetFilePart(text);
  int dot = FindLastCharSjis(file, '.');
  return dot < 0 ? std::string() : Lowered(file.substr(dot + 1));
}

std::string CanonicalizeName(const std::string& text) {
  std::string name = WithBackslashes(text);
  if (name.empty() || IsUncName(name)) return name;
  if (name[0] == '\\') return BaseDrivePart() + name;
  const int drive = DrivePrefixLength(name);
  if (drive == 0) return BaseDirectory() + name;
  if (drive == static_cast<int>(name.size())) {
    name += '\\';
  } else if (name[drive] != '\\') {
    name.insert(drive, 1, '\\');
  }
  return name;
}

std::string MakeRelativeName(const std::string& absoluteName) {
  std::string base = Lowered(GetBaseDirectory());
  std::string name = Lowered(absoluteName);

  // The common run: whole characters equal in both, up to the shorter length.
  int shorter = static_cast<int>(std::min(base.size(), name.size()));
  int stop = 0;
  int commonSeparators = 0;
  int lastCommonSeparator = -1;
  while (stop < shorter) {
    int length = SjisCharLength(base, stop);
    if (stop + length > shorter || base.compare(stop, length, name, stop, length) != 0) break;
    if (length == 1 && base[stop] == '\\') {
      ++commonSeparators;
      lastCommonSeparator = stop;
    }
    stop += length;
  }

  if (lastCommonSeparator < 0) return name;
  // A name under another root than the base's has no relative form: a server share against a
  // base without one (or the reverse), or another server or share than the base's.
  if (IsUncName(base) != IsUncName(name)) return name;
  if (IsUncName(base) && commonSeparators < 4) return name;

  // One "..\" for every folder of the base that the name does not share.
  std::string relative;
  for (int pos = FindCharSjisFrom(base, stop, '\\'); pos >= 0;
       pos = FindCharSjisFrom(base, pos + 1, '\\'))
    relative += "..\\";
  relative += name.substr(lastCommonSeparator + 1);
  // A stored name that would read back as another one starts with ".\": the base folder itself
  // (empty: no name at all), and one that begins like a drive ("a:b.dat") or with a separator
  // (after an empty component: rooted, or a server share).
  const bool misread = relative.empty() || DrivePrefixLength(relative) > 0 || relative[0] == '\\';
  return misread ? ".\\" + relative : relative;
}

std::string NormalizePath(const std::string& text) {
  std::string path = WithBackslashes(text);
  if (path.empty()) return path;
  bool endedWithSeparator = EndsWithSeparator(path);

  // The prefix, and how many leading components it protects from '..'.
  std::string prefix;
  bool drivePrefix = false;
  size_t protectedComponents = 0;
  if (IsUncName(path)) {
    prefix = "\\\\";
    protectedComponents = 2;
  } else if (path[0] == '\\') {
    prefix = "\\";
  } else {
    prefix = DrivePrefix(path);
    drivePrefix = !prefix.empty();
  }

  std::vector<std::string> components;
  int size = static_cast<int>(path.size());
  int pos = static_cast<int>(prefix.size());
  while (pos < size) {
    char c = path[pos];
    if (SjisCharLength(path, pos) == 1 && c == '\\') {
      ++pos;
    } else if (SjisCharLength(path, pos) == 1 && c == '.') {
      if (pos + 1 == size) break;
      if (path[pos + 1] != '.') {
        ++pos;  // a lone dot: the current folder, or the first dot of a name
        continue;
      }
      pos += 2;
      if (components.size() > protectedComponents && components.back() != "..") {
        components.pop_back();
      } else if (prefix.empty()) {
        components.push_back("..");
      }
    } else {
      int end = pos;
      while (end < size && !(SjisCharLength(path, end) == 1 && path[end] == '\\'))
        end = NextSjisPos(path, end);
      components.push_back(path.substr(pos, end - pos));
      pos = end;
    }
  }

  // A relative text whose components all cancel out names the current folder: the empty text.
  if (prefix.empty() && components.empty()) return std::string();
  std::string result = prefix;
  if (drivePrefix) result += '\\';
  for (size_t i = 0; i < components.size(); ++i) {
    if (i > 0) result += '\\';
    result += components[i];
  }
  if (endedWithSeparator && !EndsWithSeparator(result)) result += '\\';
  return result;
}

std::string ResolvePath(const std::string& base, const std::string& path) {
  std::string copy = WithBackslashes(path);
  if (base.empty()) return copy;
  if (copy.empty()) return copy;
  if (IsUncName(copy) || DrivePrefixLength(copy) > 0 || path[0] == '\\') return copy;
  std::string folder = NormalizePath(base);
  if (folder.empty()) return copy;
  if (!EndsWithSeparator(folder)) folder += '\\';
  return folder + copy;
}

// ---- Base directory and program file ----

void SetBaseDirectory(const std::string& directory) {
  AssertMainThread();
  g_baseDirectory = WithBackslashes(directory);
  if (!g_baseDirectory.empty() && !EndsWithSeparator(g_baseDirectory)) g_baseDirectory += '\\';
}

std::string GetBaseDirectory() {
  if (BaseDirectory().empty()) SetBaseDirectory(GetProgramDirectory());
  return g_baseDirectory;
}

std::string GetProgramDirectory() {
  static const std::string directory = GetDirectoryPart(GetProgramFilePath()) + "\\";
  return directory;
}

std::string GetProgramFilePath() {
  static const std::string path = [] {
    CFilePath module;
    if (GetModuleFilePath(module) == 0) {
      RaiseFatalError(kFilePathSourceId, 241, static_cast<unsigned>(errno), "FileI/O Error",
                      ShiftJisFromUtf8("ファイル処理中に不正な処理を行いました"));
    }
    return ConfirmProgramFile(module.GetRawName());
  }();
  return path;
}

std::string ConfirmProgramFile(const std::string& reportedName) {
  // The system reports an absolute name already: it is taken as it is, whatever the base.
  std::string name = WithBackslashes(reportedName);
  if (IsExistingFile(name)) return name;
  // No file dialog exists here to let the player point at the program: say where it was looked
  // for, and end.
  platform::MessageBoxRequest request;
  request.caption = "Velmora!";
  request.icon = platform::MessageBoxIcon::Error;
  request.text = FormatString(
      ShiftJisFromUtf8("プログラムファイルの位置の取得に失敗しました\n\nプログラムは下記の位置に"
                       "現在実行中のプログラムファイルがあると\n認識しましたが、該当するプログラ"
                       "ムファイルは存在しません\n\n%s\n\n処理の続行が不可能なため強制終了します"
                       "\n\n問題が解決しない場合は、サポートまでご連絡ください\n")
          .c_str(),
      name.c_str());
  platform::MessageBoxes().Show(request);
  std::exit(1);
}
