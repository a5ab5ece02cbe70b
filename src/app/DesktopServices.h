#pragma once
// Desktop services the list tools use: the clipboard and the file dialogs.

#include <optional>
#include <string>
#include <vector>

#include "text/Text.h"

namespace kwq {

class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  // Replaces the clipboard's content with a plain text (GBK).
  virtual void SetClipboardText(const Text& text) = 0;
  // The user's desktop folder (XDG desktop directory; the home folder when there is none).
  virtual std::string DesktopFolder() = 0;

  // What the save dialog returns: the path (UTF-8) exactly as confirmed, and the index of
  // the file type chosen in the offered list.
  struct SaveChoice {
    std::string path;
    int fileType = 0;
  };
  // Shows the save dialog in `initialFolder` offering `fileTypes` ("name (*.ext)", UTF-8),
  // the first chosen. It asks before replacing the file it returns and adds no extension.
  // nullopt on cancel.
  virtual std::optional<SaveChoice> AskSaveFileName(const std::string& initialFolder,
                                                    const std::vector<std::string>& fileTypes) = 0;
  // Asks whether the existing file `path` (UTF-8) may be replaced.
  virtual bool AskToReplace(const std::string& path) = 0;
  // Shows the open dialog in `initialFolder` offering `fileTypes`, the first chosen.
  // The chosen path (UTF-8), or nullopt on cancel.
  virtual std::optional<std::string> AskOpenFileName(const std::string& initialFolder,
                                                     const std::vector<std::string>& fileTypes) = 0;
};

}  // namespace kwq
