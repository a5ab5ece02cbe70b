#pragma once
// The window's pictures, drawn in code.

#include <QIcon>
#include <QPixmap>

namespace kwq::gui {

QIcon FilterIcon();   // a funnel: shows the filter panel
QIcon ExportIcon();   // a sheet with an arrow: exports the table
QIcon OpenIcon();     // a folder with a sheet: opens a saved table
QPixmap HideArrow();  // small arrow beside "点击隐藏"
QIcon WindowIcon();   // a magnifier over bars

}  // namespace kwq::gui
