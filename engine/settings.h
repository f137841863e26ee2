// The persistent key/value store (int, float, string). One JSON file in the data folder,
// replaced atomically on Save; a missing or broken file starts empty (a broken one is kept
// aside), and a value out of range falls back to its key's default.
#pragma once

#include <map>
#include <string>
#include <variant>

namespace engine {

class Settings {
 public:
  // Reads the store from path (missing file: empty store).
  void Open(const std::string& path);
  const std::string& path() const { return path_; }

  int GetInt(const std::string& key, int fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0) const;
  std::string GetString(const std::string& key, const std::string& fallback = {}) const;
  void SetInt(const std::string& key, int v) { values_[key] = v; }
  void SetFloat(const std::string& key, float v) { values_[key] = v; }
  void SetString(const std::string& key, const std::string& v) { values_[key] = v; }
  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  void DeleteKey(const std::string& key) { values_.erase(key); }
  void DeleteAll() { values_.clear(); }
  // Writes the store to its file; false when it could not be written (nothing is lost:
  // the previous file stays as it was).
  bool Save() const;
  // True when the file is there but could not be read (its permissions): it is then never
  // written over, and Save does nothing this run.
  bool locked() const { return locked_; }

 private:
  using Value = std::variant<int, float, std::string>;
  std::map<std::string, Value> values_;
  std::string path_;
  mutable std::string onDisk_;  // what the file holds, as far as we know
  bool locked_ = false;
};

}  // namespace engine
