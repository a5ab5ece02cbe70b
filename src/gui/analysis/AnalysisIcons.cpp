/*
 * Makes the two analysis icons from SVG files in the program's Qt resources.
 */
#include "gui/analysis/AnalysisIcons.h"

#include "gui/Icons.h"

namespace kwq::gui {

QIcon RootsIcon() { return SvgIcon(QStringLiteral(":/icons/roots.svg")); }

QIcon TitleIcon() { return SvgIcon(QStringLiteral(":/icons/title.svg")); }

}  // namespace kwq::gui
