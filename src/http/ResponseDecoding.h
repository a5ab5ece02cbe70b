#pragma once
// The decoding of a fetched page into GBK when the page declares its own charset.

#include <string_view>

#include "regex/RegexObject.h"
#include "text/Text.h"

namespace kwq {

// The result of a fetch: `provisional` (the body up to its first zero byte) unless the
// first 1,024 bytes of it hold a meta tag declaring a charset other than "gbk" or "gb2312"
// (compared exactly) that the decoder knows; then the whole body decoded from that
// charset into GBK, up to its first zero byte.
Text DecodeResponseText(std::string_view body, Text provisional, RegexObject& regex);

}  // namespace kwq
