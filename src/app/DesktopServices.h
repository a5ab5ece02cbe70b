#pragma once
// Desktop services the list tools use: the clipboard and the save dialog.

#include <optional>
#include <string>
#include <string_view>

#include "text/Text.h"

namespace kwq {

class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  // Replaces the clipboard's content with a plain text (GBK).
  virtual void SetClipboardText(const Text& text) = 0;
  // The user's desktop folder (XDG desktop directory; the home folder when there is none).
  virtual std::string DesktopFolder() = 0;
  // Shows the save dialog in `initialFolder`; it adds `defaultSuffix` to a name without
  // one and asks before replacing a file. The chosen path (UTF-8), or nullopt on cancel.
  virtual std::optional<std::string> AskSaveFileName(const std::string& initialFolder,
                                                     std::string_view defaultSuffix) = 0;
};

}  // namespace kwq
