#pragma once
// Folders whose OS names Shift-JIS cannot hold (an é, an Ä, an emoji, a backslash), as the
// program's and the data's folder may be: the engine names such a folder by its Shift-JIS form,
// which loses those bytes, and every OS path under that name gets the OS's own bytes back. Only
// the names inside the game's data pass through Shift-JIS.

#include <string>

// The engine's name of an OS folder (absolute, '/' separators): its Shift-JIS form with '\'
// separators and a final '\'. When that form does not convert back to the same bytes, the OS
// folder is recorded, so that ResolveOsPath turns names under the engine's name into names under
// the OS folder.
std::string InternalFolderOf(const std::string& osFolder);
