#pragma once
// Failing assertions show a failure as its number rather than as raw bytes.

#include <ostream>

#include "http/HttpFailure.h"

namespace kwq {

inline void PrintTo(HttpFailure failure, std::ostream* out) { *out << static_cast<int>(failure); }

}  // namespace kwq
