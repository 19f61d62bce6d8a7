#pragma once
// The player's files a record carries: read from the UserData folder a recorded run starts
// from, and put in place for its replay.

#include <cstdint>
#include <string>
#include <vector>

#include "program/run_record.h"

// The regular files under the folder (none when it does not exist), with their paths inside it,
// in name order. A symbolic link is neither followed nor carried: a record shares what the folder
// holds, never what a link points at. Each entry left out (a link, or anything else that is
// neither a file nor a folder) gets a line naming it in leftOut, in name order. False with the
// reason when a file cannot be read, when the files are more than maxFiles, or when a file's
// entry would take the record past maxBytes or holds a line longer than a record's (a replay
// refuses either), naming that file.
bool ReadCarriedFiles(const std::string& folder, std::vector<CCarriedFile>& files,
                      std::vector<std::string>& leftOut, std::string& error,
                      uint64_t maxBytes = kMaxRecordBytes, size_t maxFiles = kMaxCarriedFiles);

// The folder holds nothing, or does not exist.
bool IsEmptyFolder(const std::string& folder);

// Puts the files into the folder, which is empty or missing, whole or not at all: they are
// written into a new folder beside it, which takes its place once every file is written and is
// removed when one fails. False with the reason (the file and the system's word for it).
bool WriteCarriedFiles(const std::string& folder, const std::vector<CCarriedFile>& files,
                       std::string& error);
