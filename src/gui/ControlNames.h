#pragma once
// Layout names of the main window's controls that the program reads and writes by name
// (UTF-8; each is the control's object name and accessible description).

#include <string_view>

namespace kwq::gui::control {

inline constexpr std::string_view kSeedKeywords = "编辑框2";  // seed keywords, one per line
inline constexpr std::string_view kSearchButton = "按钮1";    // 搜索
inline constexpr std::string_view kSeedOnly = "选择框1";      // 仅获取单词数据
inline constexpr std::string_view kDelay = "组合框11";        // pause after each seed keyword
inline constexpr std::string_view kPeriod = "组合框9";        // 最近1天 / 7天 / 30天
inline constexpr std::string_view kDevice = "组合框10";       // 所有终端 / PC端 / 无线端
inline constexpr std::string_view kSignIn = "按钮2";          // shows the session's state
inline constexpr std::string_view kStatusLine = "透明标签5";
inline constexpr std::string_view kMinConversion = "编辑框3";  // filter panel
inline constexpr std::string_view kMinPopularity = "编辑框4";
inline constexpr std::string_view kMinClickPrice = "编辑框1";
inline constexpr std::string_view kMaxClickPrice = "编辑框5";
inline constexpr std::string_view kMinLength = "编辑框6";
inline constexpr std::string_view kMaxLength = "编辑框7";
inline constexpr std::string_view kDeletionWords = "编辑框8";

}  // namespace kwq::gui::control
