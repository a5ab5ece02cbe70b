#pragma once
// What the engine's routines read and write on the main window. Safe to call from any
// thread: the window carries each call out on the UI thread and it has taken effect when
// it returns. Controls are named as in the window layout (UTF-8 names below); texts are GBK.

#include <string_view>

#include "text/Text.h"

namespace kwq {

namespace control {
inline constexpr std::string_view kSeedKeywords = "编辑框2";  // seed keywords, one per line
inline constexpr std::string_view kSearchButton = "按钮1";    // 搜索
inline constexpr std::string_view kSeedOnly = "选择框1";      // 仅获取单词数据
inline constexpr std::string_view kDelay = "组合框11";        // pause after each seed keyword
inline constexpr std::string_view kPeriod = "组合框9";        // 最近1天 / 7天 / 30天
inline constexpr std::string_view kDevice = "组合框10";       // 所有终端 / PC端 / 无线端
inline constexpr std::string_view kSignIn = "按钮2";          // caption records the sign-in
inline constexpr std::string_view kStatusLine = "透明标签5";
inline constexpr std::string_view kMinConversion = "编辑框3";  // filter panel
inline constexpr std::string_view kMinPopularity = "编辑框4";
inline constexpr std::string_view kMinClickPrice = "编辑框1";
inline constexpr std::string_view kMaxClickPrice = "编辑框5";
inline constexpr std::string_view kMinLength = "编辑框6";
inline constexpr std::string_view kMaxLength = "编辑框7";
inline constexpr std::string_view kDeletionWords = "编辑框8";
}  // namespace control

class WindowControls {
 public:
  virtual ~WindowControls() = default;
  // Selected index of a drop-down list, 0-based; -1 when none.
  virtual int GetComboIndex(std::string_view control) = 0;
  virtual bool IsTicked(std::string_view control) = 0;
  virtual Text GetEditText(std::string_view control) = 0;
  virtual Text GetCaption(std::string_view control) = 0;
  virtual void SetCaption(std::string_view control, const Text& caption) = 0;
  virtual void SetStatusText(const Text& text) = 0;
  // A message box (title "信息：", one OK button, no icon). Blocks its caller until the
  // box is closed; a box raised by a worker leaves the main window usable.
  virtual void ShowMessage(const Text& message) = 0;
};

}  // namespace kwq
