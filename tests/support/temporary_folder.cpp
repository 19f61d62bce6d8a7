#include "temporary_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace test_support {

CTemporaryFolder::CTemporaryFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder " + pattern);
  }
  m_path = pattern;
}

CTemporaryFolder::~CTemporaryFolder() {
  std::error_code error;
  std::filesystem::remove_all(m_path, error);
  if (error) ADD_FAILURE() << "cannot remove " << m_path << ": " << error.message();
}

std::string CTemporaryFolder::File(const std::string& name) const {
  return (m_path / name).string();
}

std::string CTemporaryFolder::Write(const std::string& name, std::string_view content) const {
  const std::filesystem::path file = m_path / name;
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
  std::ifstream stream(m_path / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

}  // namespace test_support
