#pragma once
// Plugs the actions library into the script compiler: binds the compile handlers of the commands
// built so far (CreateImage, Move, Enter) and installs the library's wait factory. The program
// calls it once before the first script compiles; calling it again changes nothing.
void RegisterActionCommands();
