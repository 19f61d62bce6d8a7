#pragma once
// What the text library does at the shell's start-up and shut-down (the engine's wiring hands
// these to the shell).

// Reads "System\Font.def" (after emptying the registry) and "System\TextStyle.def", each only
// when its folder's pack archive holds it.
void LoadTextDefinitions();
// Empties the glyph cache, the font registry, the raster font cache and the style table.
void ClearTextLibrary();
