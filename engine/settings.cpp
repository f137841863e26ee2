// The key/value store, kept as one small JSON file.
#include "engine/settings.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/log.h"

namespace engine {

namespace {

// The store holds a few switches and clock values; anything near this size is not ours.
constexpr size_t kMaxSettingsBytes = 1024 * 1024;

}  // namespace

void Settings::Open(const std::string& path) {
  path_ = path;
  values_.clear();
  onDisk_.clear();
  locked_ = false;
  files::ReadResult file = files::ReadRegularFile(path, kMaxSettingsBytes);
  if (file.status == files::ReadStatus::Missing) return;
  if (file.status == files::ReadStatus::Failed) {
    // Not damaged content: the file may be fine once the player fixes its permissions, so
    // it is neither moved nor written over this run.
    locked_ = true;
    Log("Settings file " + path + " " + file.error +
        "; it is left as it is and settings changes are not saved this run");
    return;
  }
  nlohmann::json doc = nlohmann::json::parse(file.bytes, nullptr, false);
  if (!file || !doc.is_object()) {
    // Keep the unreadable file for inspection rather than overwrite it on the next save.
    std::string why = file ? "is not a JSON object" : file.error;
    if (auto aside = files::KeepAside(path, "broken"))
      Log("Settings file " + path + " " + why + "; kept as " + *aside);
    else
      Log("Settings file " + path + " " + why + " and could not be kept aside");
    return;
  }
  onDisk_ = std::move(file.bytes);
  for (auto& [k, v] : doc.items()) {
    // A value no field of its kind can hold falls back to the key's default; the rest of
    // the file stays.
    bool outOfRange = false;
    if (v.is_number_unsigned()) {
      outOfRange = v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max());
      if (!outOfRange) values_[k] = static_cast<int>(v.get<uint64_t>());
    } else if (v.is_number_integer()) {
      const int64_t i = v.get<int64_t>();
      outOfRange = i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max();
      if (!outOfRange) values_[k] = static_cast<int>(i);
    } else if (v.is_number_float()) {
      const double d = v.get<double>();
      outOfRange = !std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max();
      if (!outOfRange) values_[k] = static_cast<float>(d);
    } else if (v.is_string()) {
      values_[k] = v.get<std::string>();
    }
    if (outOfRange)
      Log("Settings file " + path + ": '" + k + "' = " + v.dump() +
          " is out of range; the default is used");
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
    else if (auto* f = std::get_if<float>(&v)) {
      if (std::isfinite(*f)) doc[k] = *f;  // JSON has no infinity: it would come back as null
    } else
      doc[k] = std::get<std::string>(v);
  }
  if (locked_) return false;  // told once when opened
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
