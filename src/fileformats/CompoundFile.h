#pragma once
// Streams of an OLE2 compound file, the container binary workbooks are saved in: enough of
// the format to take one stream out, read from bytes in memory, every offset checked.

#include <optional>
#include <string>
#include <string_view>

namespace kwq {

// The bytes of the stream called `name` (ASCII, letter case ignored) anywhere in the
// compound file `file`; nullopt when the file is not one, is damaged or holds no such stream.
std::optional<std::string> ReadCompoundStream(std::string_view file, std::string_view name);

}  // namespace kwq
