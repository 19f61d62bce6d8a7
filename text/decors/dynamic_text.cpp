#include "text/decors/dynamic_text.h"

#include "decor/core/decor_kind.h"
#include "foundation/sjis_string.h"
#include "script/values/variant.h"
#include "text/markup/markup_writer.h"

// Builds the decor's elements from the parser's.
class CDynamicText::CElementBuilder : public CMarkupBuilder {
 public:
  explicit CElementBuilder(std::vector<std::unique_ptr<CTextElement>>& elements)
      : m_elements(elements) {}

  void AddStyle(const CTextStyle& style) override {
    auto element = std::make_unique<CTextStyleElement>();
    element->style = style;
    m_elements.push_back(std::move(element));
  }
  void AddCharacter(const std::string& character) override {
    auto element = std::make_unique<CTextCharElement>();
    element->character = character;
    m_elements.push_back(std::move(element));
  }
  void AddWait(int milliseconds) override {
    auto element = std::make_unique<CTextWaitElement>();
    element->milliseconds = milliseconds;
    m_elements.push_back(std::move(element));
  }
  void AddBreak() override { m_elements.push_back(std::make_unique<CTextBreakElement>()); }
  void AddImage(const CFilePath& path, bool fontSize, bool fontColor, bool fontShape) override {
    auto element = std::make_unique<CTextImageElement>();
    element->path = path;
    element->fontSize = fontSize;
    element->fontColor = fontColor;
    element->fontShape = fontShape;
    m_elements.push_back(std::move(element));
  }
  void AddSound(const CFilePath& path) override {
    auto element = std::make_unique<CTextSoundElement>();
    element->path = path;
    m_elements.push_back(std::move(element));
  }
  void AddRuby(const std::string& rubyText) override { m_elements.push_back(MakeRuby(rubyText)); }
  void AddRubyEnd() override { m_elements.push_back(std::make_unique<CTextRubyEndElement>()); }
  void AddSpace(int pixels) override {
    auto element = std::make_unique<CTextSpaceElement>();
    element->pixels = pixels;
    m_elements.push_back(std::move(element));
  }
  void AddObject(const CCommandValue& command) override {
    auto element = std::make_unique<CTextObjectElement>();
    element->command = command;
    m_elements.push_back(std::move(element));
  }
  void AddClickWait(int index) override {
    auto element = std::make_unique<CTextClickWaitElement>();
    element->index = index;
    m_elements.push_back(std::move(element));
  }
  int CountTrailingKanji() const override {
    return CountTrailingKanjiCharacters<CTextCharElement>(m_elements);
  }
  void InsertRuby(int count, const std::string& rubyText) override {
    m_elements.insert(m_elements.end() - count, MakeRuby(rubyText));
  }

 private:
  static std::unique_ptr<CTextElement> MakeRuby(const std::string& rubyText) {
    auto element = std::make_unique<CTextRubyElement>();
    element->rubyText = rubyText;
    return element;
  }

  std::vector<std::unique_ptr<CTextElement>>& m_elements;
};

CDynamicText::CDynamicText(int x, int y, int orderKey, int width, int height)
    : CSurfaceDecor(x, y, orderKey, 1, 0), m_width(width), m_height(height) {
  m_baseStyle.size = 24;
  m_baseStyle.speed = 100;
  m_markupState.Reset(m_baseStyle);
}

CDynamicText::CDynamicText(const CDynamicText& other)
    : CSurfaceDecor(other),
      m_width(other.m_width),
      m_height(other.m_height),
      m_charSpace(other.m_charSpace),
      m_lineSpace(other.m_lineSpace),
      m_lineMin(other.m_lineMin),
      m_baseFolder(other.m_baseFolder),
      m_horizontal(other.m_horizontal),
      m_vAlign(other.m_vAlign),
      m_hAlign(other.m_hAlign),
      m_wrap(other.m_wrap),
      m_startDelay(other.m_startDelay),
      m_shortWait(other.m_shortWait),
      m_longWait(other.m_longWait),
      m_baseSize(other.m_baseSize),
      m_baseSpeed(other.m_baseSpeed),
      m_baseInterval(other.m_baseInterval),
      m_rubySize(other.m_rubySize),
      m_rubyOffset(other.m_rubyOffset),
      m_rubyFace(other.m_rubyFace),
      m_baseStyle(other.m_baseStyle),
      m_scriptPath(other.m_scriptPath),
      m_shadowColor(other.m_shadowColor),
      m_shadowThick(other.m_shadowThick),
      m_shadowBlend(other.m_shadowBlend),
      m_baseText(other.m_baseText),
      m_indentHead(other.m_indentHead),
      m_indentNext(other.m_indentNext),
      m_report(other.m_report) {
  m_markupState.Reset(m_baseStyle);
}

CDynamicText::~CDynamicText() = default;

void CDynamicText::SetBaseSize(int size) {
  m_baseSize = size;
  m_baseStyle.size = size;
}

void CDynamicText::SetBaseSpeed(int speed) {
  m_baseSpeed = speed;
  m_baseStyle.speed = static_cast<uint32_t>(speed);
}

void CDynamicText::SetBaseInterval(int interval) {
  m_baseInterval = interval;
  m_baseStyle.interval = static_cast<uint32_t>(interval);
}

CMarkupSettings CDynamicText::MarkupSettings(bool firstPiece) const {
  CMarkupSettings settings;
  settings.version = GetSpaceKind();
  settings.baseSize = m_baseSize;
  settings.baseSpeed = m_baseSpeed;
  settings.baseInterval = m_baseInterval;
  settings.shortWait = m_shortWait;
  settings.longWait = m_longWait;
  settings.startDelay = firstPiece ? m_startDelay : 0;
  settings.baseFolder = m_baseFolder;
  return settings;
}

void CDynamicText::ParseMarkup(const std::string& markup, CTextStyle& current, bool closeAll) {
  // The first piece since the list was emptied: nothing stands before this addition's start.
  size_t start = m_elements.size();
  for (size_t i = m_elements.size(); i > 0; --i) {
    if (m_elements[i - 1]->GetKind() == kTextElementAddStart) {
      start = i - 1;
      break;
    }
  }
  const bool firstPiece = start == 0;
  const bool ownStyle = &current == &m_markupState.current;
  if (!ownStyle) m_markupState.current = current;
  CElementBuilder builder(m_elements);
  ParseMarkupText(markup, EMarkupDialect::kDynamicText, MarkupSettings(firstPiece), m_markupState,
                  builder, closeAll);
  if (!ownStyle) current = m_markupState.current;
}

std::string CDynamicText::ExportMarkup(int first, int end) const {
  std::string markup;
  const int count = static_cast<int>(m_elements.size());
  for (int index = std::max(first, 0); index < end && index < count; ++index) {
    const CTextElement& element = *m_elements[static_cast<size_t>(index)];
    switch (element.GetKind()) {
      case kTextElementCharacter:
        AppendMarkupCharacter(markup, static_cast<const CTextCharElement&>(element).character);
        break;
      case kTextElementBreak: markup += "<BR>"; break;
      case kTextElementImage:
        AppendImageTag(markup, static_cast<const CTextImageElement&>(element).path);
        break;
      case kTextElementRuby:
        AppendRubyTag(markup, static_cast<const CTextRubyElement&>(element).rubyText);
        break;
      case kTextElementRubyEnd: markup += "</RUBY>"; break;
      case kTextElementObject: {
        CVariant command;
        command.SetCommand(static_cast<const CTextObjectElement&>(element).command);
        markup += "<OBJECT src=" + command.ToString() + ">";
        break;
      }
      default: break;
    }
  }
  return markup;
}

void CDynamicText::ReleaseActions() {
  m_elements.clear();
  m_markupState.styleStack.clear();
  m_markupState.tagStack.clear();
  CSurfaceDecor::ReleaseActions();
}

CDecor* CDynamicText::Clone() const { return new CDynamicText(*this); }

int CDynamicText::GetKind() const { return kDecorDynamicText; }
