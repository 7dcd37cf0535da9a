// A fresh folder under the system's temporary folder (TMPDIR where it is
// set), made for one test and removed with everything in it. The folder is
// created, never reused: a name that is already taken, whatever was left
// there, is passed over for another.
#pragma once

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace keyloom::testing {

class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "keyloom-test-") {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::filesystem::path candidate = base / (std::string(prefix) + std::to_string(rd()) + std::to_string(rd()));
      // create_directory reports false when the name already exists.
      if (std::filesystem::create_directory(candidate)) {
        path_ = std::move(candidate);
        return;
      }
    }
    throw std::runtime_error("no free name for a temporary folder");
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Full path of `name` in the folder, as the services take it.
  std::u16string File(const std::string& name) const { return (path_ / name).u16string(); }
  std::u16string Folder() const { return path_.u16string(); }
  // Names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace keyloom::testing
