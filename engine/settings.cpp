// The key/value store, kept as one small JSON file.
#include "engine/settings.h"

#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/log.h"

namespace engine {

void Settings::Open(const std::string& path) {
  path_ = path;
  values_.clear();
  auto text = files::ReadFile(path);
  onDisk_.clear();
  if (!text) return;
  onDisk_ = *text;
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_object()) {
    // Keep the unreadable file for inspection rather than overwrite it on the next save.
    std::string aside = path + ".broken";
    files::Rename(path, aside);
    Log("Settings file " + path + " could not be read; kept as " + aside);
    return;
  }
  for (auto& [k, v] : doc.items()) {
    if (v.is_number_integer())
      values_[k] = v.get<int>();
    else if (v.is_number_float())
      values_[k] = v.get<float>();
    else if (v.is_string())
      values_[k] = v.get<std::string>();
  }
}

int Settings::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return fallback;
}

float Settings::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return fallback;
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return fallback;
}

bool Settings::Save() const {
  if (path_.empty()) return false;
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [k, v] : values_) {
    if (auto* i = std::get_if<int>(&v))
      doc[k] = *i;
    else if (auto* f = std::get_if<float>(&v))
      doc[k] = *f;
    else
      doc[k] = std::get<std::string>(v);
  }
  std::string text = doc.dump(1) + "\n";
  if (text == onDisk_ && files::Exists(path_)) return true;  // nothing changed
  bool ok = files::WriteFileAtomic(path_, text);
  if (ok)
    onDisk_ = std::move(text);
  else
    Log("Settings could not be saved to " + path_);
  return ok;
}

}  // namespace engine
