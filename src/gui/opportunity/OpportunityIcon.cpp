/*
 * Loads the map's icon from the program's embedded Qt resources.
 */
#include "gui/opportunity/OpportunityIcon.h"

#include "gui/Icons.h"

namespace kwq::gui {

QIcon OpportunityIcon() { return SvgIcon(QStringLiteral(":/icons/opportunity.svg")); }

}  // namespace kwq::gui
