#include "reference/CodepageReference.h"

#include <unicode/ucnv.h>

#include <memory>

#include "text/Codepage.h"

namespace kwq::reference {

Text Utf8ToGbkByIcu(std::string_view utf8) {
  utf8 = utf8.substr(0, utf8.find('\0'));
  struct Closer {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
  };
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UConverter, Closer> to(ucnv_open(kGbkConverterName, &status));
  const std::unique_ptr<UConverter, Closer> from(ucnv_open("UTF-8", &status));
  ucnv_setSubstChars(to.get(), "?", 1, &status);
  if (U_FAILURE(status) || utf8.empty()) return {};
  // GBK takes at most as many bytes as UTF-8 for every character, and a substitute one byte
  // for every byte of a broken sequence.
  Text out(utf8.size() + 16, '\0');
  char* target = out.data();
  const char* source = utf8.data();
  status = U_ZERO_ERROR;
  ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source,
                 utf8.data() + utf8.size(), nullptr, nullptr, nullptr, nullptr, true, true,
                 &status);
  if (U_FAILURE(status)) return "<conversion failed>";
  out.resize(static_cast<std::size_t>(target - out.data()));
  return out;
}

}  // namespace kwq::reference
