#pragma once
// What Utf8ToGbk gives, made by one ICU conversion of the whole text: the reference the fast
// conversion is checked against.

#include <string_view>

#include "text/Text.h"

namespace kwq::reference {

// The text up to its first zero byte in GBK (code page 936 as the program uses it), with "?"
// for every character GBK cannot hold.
Text Utf8ToGbkByIcu(std::string_view utf8);

}  // namespace kwq::reference
