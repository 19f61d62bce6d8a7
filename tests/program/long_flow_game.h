#pragma once
// A small game for the tests of a long scene flow: its title starts the story at once, on a flow
// of the test's own, and its one scene script ("one.txt") changes every play variable and ends
// without waiting. Packed with the pack writer, as the build packs the demo.

#include <filesystem>
#include <string>

namespace long_flow {

// Packs the game into the data folder `data` (made when missing): the flow's statements, the
// number of play variables the scene changes, and whether each scene also counts itself in the
// share variable $Scenes (the stage manager then writes "Share.dat" at each hand-over).
void WriteGame(const std::filesystem::path& data, const std::string& flowStatements,
               int playVariables, bool countScenes);

// The flow's statements for a run of `scenes` labelled play commands of the scene.
std::string LabelledScenes(int scenes);

}  // namespace long_flow
