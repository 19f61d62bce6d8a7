#include "platform/sjis_conversion.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

using UnitLength = size_t (*)(const unsigned char* at, size_t left);

// The length of the UTF-8 sequence its first byte announces, shortened to the continuation
// bytes that follow.
size_t Utf8UnitLength(const unsigned char* at, size_t left) {
  size_t want = at[0] >= 0xF0 ? 4 : at[0] >= 0xE0 ? 3 : at[0] >= 0xC0 ? 2 : 1;
  size_t length = 1;
  while (length < want && length < left && (at[length] & 0xC0) == 0x80) ++length;
  return length;
}

// A lead byte and a byte that can follow it form one character; any other byte stands alone.
size_t SjisUnitLength(const unsigned char* at, size_t left) {
  bool lead = (at[0] >= 0x81 && at[0] <= 0x9F) || (at[0] >= 0xE0 && at[0] <= 0xFC);
  bool trail = left > 1 && ((at[1] >= 0x40 && at[1] <= 0x7E) || (at[1] >= 0x80 && at[1] <= 0xFC));
  return lead && trail ? 2 : 1;
}

size_t WideUnitLength(const unsigned char*, size_t left) {
  return left < sizeof(wchar_t) ? left : sizeof(wchar_t);
}

// One iconv conversion, opened once per thread and direction (an iconv descriptor must not be
// shared between threads) and reset before every use.
class CConverter {
 public:
  CConverter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~CConverter() {
    if (IsOpen()) iconv_close(m_cd);
  }
  CConverter(const CConverter&) = delete;
  CConverter& operator=(const CConverter&) = delete;

  // Converts size bytes at in. An invalid or cut sequence, or a character the target cannot
  // hold, becomes the replacement bytes and the conversion goes on after that input character,
  // whose length unitLength tells (never more than the bytes left).
  std::string Convert(const char* in, size_t size, const std::string& replacement,
                      UnitLength unitLength) {
    std::string out;
    if (!IsOpen()) return out;
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    size_t srcLeft = size;
    char buffer[1024];
    while (srcLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, dst - buffer);
      if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
        out += replacement;
        size_t skip = unitLength(reinterpret_cast<const unsigned char*>(src), srcLeft);
        src += skip;
        srcLeft -= skip;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
      }
    }
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    return out;
  }

 private:
  bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  iconv_t m_cd;
};

// The four directions, opened on a thread's first conversion. The system's text is always
// CP932, named explicitly (never the locale).
struct SConverters {
  CConverter utf8ToSjis{"CP932", "UTF-8"};
  CConverter sjisToUtf8{"UTF-8", "CP932"};
  CConverter wideToSjis{"CP932", "WCHAR_T"};
  CConverter sjisToWide{"WCHAR_T", "CP932"};
};

SConverters& Converters() {
  thread_local SConverters converters;
  return converters;
}

}  // namespace

std::string ShiftJisFromUtf8(const std::string& utf8) {
  return Converters().utf8ToSjis.Convert(utf8.data(), utf8.size(), "?", Utf8UnitLength);
}

std::string ShiftJisFromUtf8Dropping(const std::string& utf8) {
  return Converters().utf8ToSjis.Convert(utf8.data(), utf8.size(), "", Utf8UnitLength);
}

std::string Utf8FromShiftJis(const std::string& shiftJis) {
  return Converters().sjisToUtf8.Convert(shiftJis.data(), shiftJis.size(), "?", SjisUnitLength);
}

std::wstring WideFromShiftJis(const std::string& shiftJis) {
  static const std::string kWideQuestionMark(reinterpret_cast<const char*>(L"?"), sizeof(wchar_t));
  std::string bytes = Converters().sjisToWide.Convert(shiftJis.data(), shiftJis.size(),
                                                      kWideQuestionMark, SjisUnitLength);
  std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(wchar_t));
  return wide;
}

std::string ShiftJisFromWide(const std::wstring& wide) {
  return Converters().wideToSjis.Convert(reinterpret_cast<const char*>(wide.data()),
                                         wide.size() * sizeof(wchar_t), "?", WideUnitLength);
}

}  // namespace platform
