#include "decor/library/animation/animation_definition.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_reader.h"
#include "foundation/file_system.h"
#include "script/compiler/literal_reader.h"
#include "script/values/script_errors.h"
#include "script/values/typed_literal.h"
#include "script/values/variant.h"

namespace {

// The definition reader's reports: source-file id and the line of each check.
constexpr int kDefinitionFileId = 20717;
constexpr int kLineRead = 40;
constexpr int kLineParseFailed = 45;
constexpr int kLineUnknownStatement = 60;
constexpr int kLineActionName = 70;
constexpr int kLineDuplicateImage = 80;
constexpr int kLineDuplicateAction = 90;
constexpr int kLineOptionName = 100;
constexpr int kLineOptionEquals = 102;
constexpr int kLineOptionUnknown = 104;
constexpr int kLineOptionKind = 106;
constexpr int kLineOptionNotPositive = 108;
constexpr int kLineBodyOpen = 120;
constexpr int kLineBodyEnd = 122;
constexpr int kLineUnknownItem = 124;
constexpr int kLineBodyClose = 126;
constexpr int kLineUnknownImage = 130;
constexpr int kLineFlagName = 132;
constexpr int kLineFlagEquals = 134;
constexpr int kLineFlagValue = 136;
constexpr int kLineSequenceWord = 150;
constexpr int kLineMainTwice = 152;
constexpr int kLinePictureMissing = 160;
constexpr int kLineTooManyFrames = 170;

// The most frames one definition holds, over all its actions: over two hours at 33 ms a frame.
// A count past it is refused before any frame is made.
constexpr int64_t kMaxDefinitionFrames = int64_t{1} << 18;

// What an action starts with; the sequence form's "Main" has its own.
constexpr double kDefaultInterval = 100.0;
constexpr double kSequenceInterval = 33.0;
constexpr const char* kSequenceAction = "Main";

[[noreturn]] void Refuse(int line) { RaiseScriptSyntaxError(kDefinitionFileId, line); }

}  // namespace

std::unique_ptr<CAnimationFrame> CAnimationImageFrame::Clone() const {
  return std::make_unique<CAnimationImageFrame>(*this);
}

std::unique_ptr<CAnimationFrame> CAnimationBlankFrame::Clone() const {
  return std::make_unique<CAnimationBlankFrame>();
}

// Reads one definition text into the tables of a definition, which it fills as it goes.
class CAnimationParser {
 public:
  CAnimationParser(CAnimationDefinition& definition, const char* text, unsigned size,
                   std::string folder)
      : m_definition(definition),
        m_reader(text, static_cast<int>(size)),
        m_source(m_reader.GetSource()),
        m_folder(std::move(folder)) {}

  void Parse() {
    std::string word;
    while (m_source.PeekToken(word) == kTokenIdentifier) {
      m_source.SkipToken();
      if (word == "image") {
        ParseImageStatement();
      } else if (word == "action") {
        ParseActionStatement();
      } else {
        Refuse(kLineUnknownStatement);
      }
    }
    if (!m_source.IsAtEnd()) ParseSequence();
  }

 private:
  // The picture file of a statement or sequence line, resolved and checked against its pack.
  CFilePath PictureFile(const std::string& file) const {
    CFilePath path(ResolvePath(m_folder, file));
    const int member = CheckArchiveMember(path);
    if (member != 0) {
      RaiseLoadError(kDefinitionFileId, kLinePictureMissing, static_cast<unsigned>(member));
    }
    return path;
  }

  void AddImage(const std::string& name, const std::string& file, int x, int y) {
    if (m_definition.m_images.count(name) != 0) Refuse(kLineDuplicateImage);
    auto image = std::make_unique<CAnimationImage>();
    image->path = PictureFile(file);
    image->originX = x;
    image->originY = y;
    m_definition.m_images.emplace(name, std::move(image));
  }

  // "image" name "," file "," x "," y
  void ParseImageStatement() {
    std::string name, file;
    int x = 0, y = 0;
    ParseArgumentList(m_reader, {&name, &file, &x, &y});
    AddImage(name, file, x, y);
  }

  // Reads "name = literal" after the ","; the literal goes to value.
  void ReadNamedLiteral(std::string& name, CVariant& value, int nameLine, int equalsLine) {
    if (m_source.ReadIdentifier(name) != kTokenSuccess) Refuse(nameLine);
    if (m_source.ExpectSymbol("=") != kTokenSuccess) Refuse(equalsLine);
    ParseTypedLiteral(m_source, value, false, false);
  }

  // A positive int of an option: milliseconds per frame or frames per second.
  static int PositiveInt(const CVariant& value) {
    if (value.GetKind() != kKindInt) Refuse(kLineOptionKind);
    // 0 or less has no interval: a division by zero for "fps", frames that never end for both.
    if (value.GetInt() <= 0) Refuse(kLineOptionNotPositive);
    return value.GetInt();
  }

  void ApplyOption(CAnimationAction& action, const std::string& option, const CVariant& value) {
    if (option == "interval") {
      action.interval = PositiveInt(value);
    } else if (option == "fps") {
      // Past 1000 frames a second the interval truncates to no time at all.
      action.interval = std::trunc(1000.0 / PositiveInt(value));
      if (action.interval < 1) Refuse(kLineOptionNotPositive);
    } else if (option == "repeat") {
      if (value.GetKind() != kKindBool) Refuse(kLineOptionKind);
      action.repeat = value.GetBool();
    } else {
      Refuse(kLineOptionUnknown);
    }
  }

  // Counts `count` more frames against the definition's limit.
  void ClaimFrames(int count) {
    if (count <= 0) return;
    if (m_frames + count > kMaxDefinitionFrames) Refuse(kLineTooManyFrames);
    m_frames += count;
  }

  // n copies of the last frame so far, or n blank frames when there is none yet.
  void AppendCopies(CAnimationAction& action, int count) {
    ClaimFrames(count);
    for (int i = 0; i < count; ++i) {
      if (action.frames.empty()) {
        action.frames.push_back(std::make_unique<CAnimationBlankFrame>());
      } else {
        action.frames.push_back(action.frames.back()->Clone());
      }
    }
  }

  void AppendBlanks(CAnimationAction& action, int count) {
    ClaimFrames(count);
    for (int i = 0; i < count; ++i)
      action.frames.push_back(std::make_unique<CAnimationBlankFrame>());
  }

  int ReadCount() {
    int count = 0;
    ParseArgumentList(m_reader, {&count});
    return count;
  }

  // "image" name {"," flag "=" bool}
  void ParseImageItem(CAnimationAction& action) {
    std::string name;
    ParseArgumentList(m_reader, {&name});
    bool flips[2] = {false, false};
    while (m_source.ExpectSymbol(",") == kTokenSuccess) {
      std::string flag;
      CVariant value;
      ReadNamedLiteral(flag, value, kLineFlagName, kLineFlagEquals);
      if (value.GetKind() != kKindBool || (flag != "flip_h" && flag != "flip_v"))
        Refuse(kLineFlagValue);
      flips[flag == "flip_h" ? 0 : 1] = value.GetBool();
    }
    if (m_definition.FindImage(name) == nullptr) Refuse(kLineUnknownImage);
    ClaimFrames(1);
    action.frames.push_back(std::make_unique<CAnimationImageFrame>(name, flips[0], flips[1]));
  }

  // "action" name {"," option} "{" {item} "}"
  void ParseActionStatement() {
    std::string name;
    if (m_source.ReadIdentifier(name) != kTokenSuccess) Refuse(kLineActionName);
    if (m_definition.HasAction(name)) Refuse(kLineDuplicateAction);
    auto action = std::make_unique<CAnimationAction>();
    action->interval = kDefaultInterval;
    while (m_source.ExpectSymbol(",") == kTokenSuccess) {
      std::string option;
      CVariant value;
      ReadNamedLiteral(option, value, kLineOptionName, kLineOptionEquals);
      ApplyOption(*action, option, value);
    }
    if (m_source.ExpectSymbol("{") != kTokenSuccess) Refuse(kLineBodyOpen);
    std::string item;
    for (;;) {
      const int kind = m_source.PeekToken(item);
      if (kind == kTokenEnd) Refuse(kLineBodyEnd);
      if (kind != kTokenIdentifier) break;
      m_source.SkipToken();
      if (item == "image") {
        ParseImageItem(*action);
      } else if (item == "blank") {
        AppendBlanks(*action, ReadCount());
      } else if (item == "wait") {
        AppendCopies(*action, ReadCount());
      } else {
        Refuse(kLineUnknownItem);
      }
    }
    if (m_source.ExpectSymbol("}") != kTokenSuccess) Refuse(kLineBodyClose);
    m_definition.m_actions.emplace(name, std::move(action));
  }

  // Picture lines and "#" words to the end of the text, all into "Main".
  void ParseSequence() {
    if (m_definition.HasAction(kSequenceAction)) Refuse(kLineMainTwice);
    auto main = std::make_unique<CAnimationAction>();
    main->repeat = true;
    main->interval = kSequenceInterval;
    while (!m_source.IsAtEnd()) {
      if (m_source.ExpectSymbol("#") == kTokenSuccess) {
        std::string word;
        if (m_source.ReadIdentifier(word) != kTokenSuccess) Refuse(kLineSequenceWord);
        if (word == "Blank") {
          AppendBlanks(*main, ReadCount());
        } else if (word == "Interval") {
          AppendCopies(*main, ReadCount());
        } else {
          Refuse(kLineSequenceWord);
        }
        continue;
      }
      std::string file;
      int x = 0, y = 0;
      ParseArgumentList(m_reader, {&file, &x, &y});
      char name[16];
      std::snprintf(name, sizeof name, "@%04d", static_cast<int>(m_definition.m_images.size()));
      AddImage(name, file, x, y);
      ClaimFrames(1);
      main->frames.push_back(std::make_unique<CAnimationImageFrame>(name, false, false));
    }
    m_definition.m_actions.emplace(kSequenceAction, std::move(main));
  }

  CAnimationDefinition& m_definition;
  CLiteralReader m_reader;
  CTokenSource& m_source;
  std::string m_folder;
  int64_t m_frames = 0;  // made so far, in every action
};

void CAnimationDefinition::Clear() {
  m_images.clear();
  m_actions.clear();
}

void CAnimationDefinition::Load(const CFilePath& path) {
  Clear();
  CFileReader reader;
  const int result = reader.Open(path, false);
  if (result != 0) RaiseLoadError(kDefinitionFileId, kLineRead, static_cast<unsigned>(result));
  try {
    CAnimationParser parser(*this, reader.GetData(), reader.GetSize(), path.GetDirectory() + "\\");
    parser.Parse();
  } catch (const CException&) {
    // The first box named what failed; this one says that the file as a whole is refused.
    RaiseScriptError(kDefinitionFileId, kLineParseFailed, std::string());
  }
}

const CAnimationAction* CAnimationDefinition::FindAction(const std::string& name) const {
  const auto it = m_actions.find(name);
  return it == m_actions.end() ? nullptr : it->second.get();
}

const CAnimationImage* CAnimationDefinition::FindImage(const std::string& name) const {
  const auto it = m_images.find(name);
  return it == m_images.end() ? nullptr : it->second.get();
}
