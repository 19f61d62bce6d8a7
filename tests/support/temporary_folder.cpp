/*
 * Gives tests a scratch folder to write, read and list files in. Paths are built by joining a name
 * to the folder, and both Write forms end in the same binary write. Failures to write or remove
 * are reported to the running test, while reading and listing just give what they could get.
 */
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace test_support {

CTemporaryFolder::CTemporaryFolder(const std::string& prefix) : m_folder(prefix) {}

CTemporaryFolder::~CTemporaryFolder() {
  // A destructor has no result to return, so a nonzero error is recorded as a test failure, which
  // does not stop the test.
  if (const int error = m_folder.Remove())
    ADD_FAILURE() << "cannot remove " << Path() << ": " << std::strerror(error);
}

std::string CTemporaryFolder::File(const std::string& name) const {
  return (Path() / name).string();
}

std::string CTemporaryFolder::Write(const std::string& name, std::string_view content) const {
  const std::filesystem::path file = Path() / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!stream) ADD_FAILURE() << "cannot write " << file;
  return file.string();
}

std::string CTemporaryFolder::Write(const std::string& name,
                                    const std::vector<std::uint8_t>& content) const {
  return Write(name,
               std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

std::string CTemporaryFolder::Read(const std::string& name) const {
  std::ifstream stream(Path() / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code failed;
  // The error code keeps the iterator from throwing: an unreadable folder skips the loop, and an
  // error midway keeps the names found so far.
  for (std::filesystem::directory_iterator it(folder, failed), end; !failed && it != end;
       it.increment(failed))
    names.push_back(it->path().filename().string());
  // Directory iteration has no set order, so sorting makes the list comparable in tests.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_support
