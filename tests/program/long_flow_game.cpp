/*
 * Builds a tiny game on disk as four packed archives. WriteGame grows the variable declarations
 * and the scene script side by side, then passes them with the caller's flow to WriteArchive,
 * which writes one archive per call. LabelledScenes makes flow text that can be given to WriteGame
 * as `flowStatements`.
 */
#include "tests/program/long_flow_game.h"

#include <fstream>
#include <initializer_list>
#include <utility>

#include "tools/pack_writer/pack_writer.h"

namespace long_flow {

namespace {

// Packs the members (name, bytes; lines end in CR LF, as the build packs texts) as the archive at
// `path` below the data folder.
void WriteArchive(const std::filesystem::path& data, const std::string& path,
                  const std::initializer_list<std::pair<const char*, std::string>>& members) {
  CPackWriter writer(5);
  for (const auto& [name, bytes] : members) writer.AddMember(name, bytes, false);
  const std::filesystem::path file = data / path;
  // An ofstream makes no folders, so "General/Title.dat" needs General to exist first.
  std::filesystem::create_directories(file.parent_path());
  // Build gets the last path part only, "Title.dat" for "General/Title.dat"; binary mode keeps the
  // packed bytes unchanged.
  std::ofstream(file, std::ios::binary) << writer.Build(file.filename().string());
}

}  // namespace

void WriteGame(const std::filesystem::path& data, const std::string& flowStatements,
               int playVariables, bool countScenes) {
  std::string declarations = "share int $Scenes = 0;\r\nplay int $Round = 0;\r\n";
  std::string scene = "motion Main() {\r\n";
  // One loop declares and raises each variable, so the two texts agree: 2 gives $V0 and $V1, 0
  // gives neither.
  for (int variable = 0; variable < playVariables; ++variable) {
    const std::string name = "$V" + std::to_string(variable);
    declarations += "play int " + name + " = 0;\r\n";
    scene += "\toperate " + name + " = " + name + " + 1;\r\n";
  }
  if (countScenes) scene += "\toperate $Scenes = $Scenes + 1;\r\n";
  scene += "}\r\n";
  WriteArchive(data, "General/Title.dat",
               {{"Title.txt",
                 "motion TitleLong() { }\r\nmotion TitleShort() { }\r\n"
                 "motion TitleMain() { System(order = @Start()); }\r\n"}});
  WriteArchive(data, "System.dat",
               {{"BalloonPadding.def", ""},
                {"Data.def", declarations},
                {"Voice.def", ""},
                {"Save.def", ""},
                {"Scene.ssc",
                 "#base_path \"../Scenario\"\r\nscene Main() {\r\n" + flowStatements + "}\r\n"}});
  // The member name must match the script that LabelledScenes plays.
  WriteArchive(data, "Scenario.dat", {{"one.txt", scene}});
  WriteArchive(data, "General/Menu.dat",
               {{"Game.txt", "motion Main() {\r\n\tCreateNode(name = \"Control\");\r\n}\r\n"},
                {"Hide.txt", "motion Main() { }\r\nmotion Act_Exit() { }\r\n"}});
}

// For 2 the labels are S0 and S1, both playing the same script; 0 gives an empty text.
std::string LabelledScenes(int scenes) {
  std::string statements;
  for (int scene = 0; scene < scenes; ++scene)
    statements += "[S" + std::to_string(scene) + "] Sarrow(script = \"one.txt\");\r\n";
  return statements;
}

}  // namespace long_flow
