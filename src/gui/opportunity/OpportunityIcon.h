#pragma once

#include <QIcon>

namespace kwq::gui {

// Dots of several colours over two axes, one of them ringed: opens the opportunity map.
QIcon OpportunityIcon();

}  // namespace kwq::gui
