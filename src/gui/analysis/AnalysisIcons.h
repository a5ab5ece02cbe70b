#pragma once
// Pictures of the analysis buttons, drawn in code like the window's own.

#include <QIcon>

namespace kwq::gui {

QIcon RootsIcon();  // word tiles split apart: 词根分析
QIcon TitleIcon();  // tiles joined into one line over a ruler: 标题组合

}  // namespace kwq::gui
