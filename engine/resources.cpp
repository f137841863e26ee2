// Template registry, text resources and picture sizes.
#include "engine/resources.h"

#include <cstdlib>
#include <regex>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"

namespace engine {

void Resources::SetAssetDir(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  assetDir_ = std::move(dir);
  pictureSizes_.clear();
}

void Resources::Register(const std::string& path, Builder builder) {
  templates_[path] = std::move(builder);
}

Object* Resources::Instantiate(const std::string& path, Object* parent) {
  auto it = templates_.find(path);
  if (it == templates_.end()) {
    Log("Resource not found: " + path);
    return nullptr;
  }
  std::string base = path.substr(path.find_last_of('/') + 1);
  Object* o = Engine::current().CreateObject(base + "(Clone)", parent);
  it->second(*o);
  return o;
}

std::optional<std::string> Resources::LoadText(const std::string& path) const {
  // Resource paths are fixed names chosen by the game, never player input; still refuse
  // anything that would climb out of the assets folder.
  if (path.find("..") != std::string::npos || (!path.empty() && path[0] == '/')) return std::nullopt;
  for (const char* ext : {".json", ".txt", ""}) {
    if (auto text = files::ReadFile(assetDir_ + "/" + path + ext)) return text;
  }
  return std::nullopt;
}

static float ParseLength(const std::string& svg, const char* attr) {
  std::regex re(std::string("<svg[^>]*\\s") + attr + "=\"([0-9.]+)");
  std::smatch m;
  if (std::regex_search(svg, m, re)) return std::strtof(m[1].str().c_str(), nullptr);
  return 0;
}

Vector3 Resources::PictureSize(const std::string& picture, Vector3 fallback) {
  auto it = pictureSizes_.find(picture);
  if (it != pictureSizes_.end()) return it->second;
  Vector3 size = fallback;
  auto text = files::ReadFile(assetDir_ + "/" + picture);
  if (!text) {
    Log("Picture not found: " + picture);
  } else {
    std::string head = text->substr(0, 4096);
    float w = ParseLength(head, "width"), h = ParseLength(head, "height");
    if (w > 0 && h > 0) size = {w / 100.0f, h / 100.0f, 0};
  }
  pictureSizes_[picture] = size;
  return size;
}

}  // namespace engine
