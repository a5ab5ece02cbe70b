#pragma once
// Every command of the list on `rows` rows through the real window: total time and the
// longest UI-thread stall of each, printed as a table.

namespace kwq::bench {
void RunCommandBench(int rows);
}
