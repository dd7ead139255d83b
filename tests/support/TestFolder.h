#pragma once
// A folder of one test's own in the temporary folder (TMPDIR, else /tmp),
// removed with everything in it when the folder object goes, so also when
// the test failed. Held by a fixture, or by a test suite's set-up for files
// that the suite's tests share.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

class TestFolder {
 public:
  TestFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sigmetra-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a folder like " + pattern);
    path_ = pattern;
  }
  ~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // The folder itself, without a slash at the end.
  const std::string& Path() const { return path_; }
  // The path of name in the folder; nothing is created.
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }
  // Writes bytes to the file name in the folder, replacing it; its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = PathOf(name);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    if (!file.flush()) throw std::runtime_error("cannot write " + path);
    return path;
  }
  // The bytes of a file (anywhere); empty when it cannot be read.
  static std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};
