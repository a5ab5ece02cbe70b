#pragma once
// The window's pictures, drawn from SVG so that they stay sharp at any display scale.

#include <QIcon>
#include <QPixmap>

namespace kwq::gui {

QIcon FilterIcon();   // a funnel: shows the filter panel
QIcon ExportIcon();   // a sheet with an arrow: exports the table
QPixmap HideArrow();  // small arrow beside "点击隐藏", at the displays' highest scale
QIcon WindowIcon();   // a magnifier over bars; also the program's icon on the desktop

// An icon drawn from an SVG file (a resource path such as ":/icons/filter.svg") at whatever
// size and display scale it is asked for.
QIcon SvgIcon(const QString& path);

}  // namespace kwq::gui
