// Small helpers for the user data, profile file and skin layout tests: a
// temporary folder, whole-file reads and writes, fixed language texts and
// message boxes that record what they show.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/text.h"
#include "model/text_source.h"
#include "storage/message_boxes.h"
#include "support/temp_folder.h"

namespace keyloom::persist_test {

using testing::TempFolder;

inline void WriteFile(const std::u16string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void WriteFile(const std::u16string& path, const std::string& text) {
  WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

inline std::vector<uint8_t> ReadFile(const std::u16string& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline std::string ReadText(const std::u16string& path) {
  const std::vector<uint8_t> b = ReadFile(path);
  return std::string(b.begin(), b.end());
}

class FixedTexts final : public TextSource {
 public:
  std::map<std::u16string, std::u16string, std::less<>> texts;
  std::u16string Text(std::u16string_view key) const override {
    auto it = texts.find(key);
    return it == texts.end() ? u"#Error" : it->second;
  }
};

// Records "key:<text key>" and "text:<finished text>" in the order shown.
class RecordingBoxes final : public MessageBoxes {
 public:
  void ShowMessage(std::u16string_view key) override { shown.push_back("key:" + Utf16ToUtf8(key)); }
  void ShowText(std::u16string_view text) override { shown.push_back("text:" + Utf16ToUtf8(text)); }
  std::vector<std::string> shown;
};

}  // namespace keyloom::persist_test
