#pragma once

class CTableLines;

namespace mapview {

// "Display/Selected lines" (also Ctrl+Enter) of the processed-lines table: the selected lines whose
// projection the person accepts go to the map view's request lists, the view reloads, and the window
// closes when the map shows them.
void OnDisplaySelectedLines(CTableLines& table);
// "Display/All listed lines": selects every listed line and displays the selection.
void OnDisplayAllLines(CTableLines& table);
// Gives the table window its two display commands.
void InstallDisplayCommands(CTableLines& table);

} // namespace mapview
