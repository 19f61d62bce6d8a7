#include "platform/text_console.h"

#include <iconv.h>

#include <cerrno>

namespace platform {

std::string ConsoleText(const std::string& shiftJis) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return shiftJis;
  std::string out;
  char buffer[256];
  char* in = const_cast<char*>(shiftJis.data());
  size_t inLeft = shiftJis.size();
  while (inLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      // An invalid or cut sequence: show one '?' and go on after the byte.
      out.push_back('?');
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace platform
