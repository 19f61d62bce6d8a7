#pragma once
// The text library's part in the engine's wiring.

// Installs what the text library lends to the floors below it: its link to the shell's start-up
// and shut-down (the balloons' and texts' definition files, the glyph cache's memory check, the
// clears) and the edit box's text, a DynamicText. Calling it again changes nothing.
void InstallText();
