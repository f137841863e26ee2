// Template registry, text resources and picture sizes.
#include "engine/resources.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <unordered_map>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"

namespace engine {

namespace {

struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  bool operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

struct KeptText {
  FileStamp stamp;
  std::shared_ptr<const std::string> text;
};

}  // namespace

std::shared_ptr<const std::string> ReadKeptText(const std::string& path, size_t maxBytes,
                                                std::string* error) {
  // Each thread plays its own game: its own record, nothing shared to guard. Bounded, so
  // that a game reading many files does not hold them all.
  constexpr size_t kMaxKept = 128;
  thread_local std::unordered_map<std::string, KeptText> kept;
  const std::optional<FileStamp> stamp = StampOf(path);
  if (stamp) {
    auto it = kept.find(path);
    if (it != kept.end() && it->second.stamp == *stamp && it->second.text->size() <= maxBytes)
      return it->second.text;
  }
  files::ReadResult r = files::ReadRegularFile(path, maxBytes);
  if (!r) {
    kept.erase(path);
    if (error) *error = std::move(r.error);
    return nullptr;
  }
  auto text = std::make_shared<const std::string>(std::move(r.bytes));
  // Kept only when what was read is what the stamp describes, and the file was last touched
  // well before now: two writes within one tick of the file system's clock can leave the
  // same stamp, so a file that recent is read again.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const bool settled = stamp && static_cast<off_t>(text->size()) == stamp->size &&
                       stamp->modified.tv_sec + 2 < now.tv_sec &&
                       stamp->changed.tv_sec + 2 < now.tv_sec;
  if (settled && StampOf(path) == stamp) {
    if (kept.size() >= kMaxKept) kept.clear();
    kept[path] = {*stamp, text};
  } else {
    kept.erase(path);
  }
  return text;
}

TextureSet TextureSetFor(int screenHeight) {
  if (screenHeight > 0 && screenHeight <= kReducedTexturesMaxHeight) return {"360p/", 0.5f};
  return {"", 1.0f};
}

void Resources::SetAssetDir(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  assetDir_ = std::move(dir);
  pictureSizes_.clear();
  reducedFiles_.clear();
}

std::string Resources::PictureFile(const std::string& picture, int screenHeight) const {
  const TextureSet set = TextureSetFor(screenHeight);
  if (!set.prefix.empty() && picture.find("..") == std::string::npos) {
    auto it = reducedFiles_.find(picture);
    if (it == reducedFiles_.end())
      it = reducedFiles_.emplace(picture, files::Exists(assetDir_ + "/" + set.prefix + picture))
               .first;
    if (it->second) return assetDir_ + "/" + set.prefix + picture;
  }
  return assetDir_ + "/" + picture;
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
  const size_t from = path.find_last_of('/') + 1;  // 0 when there is no '/'
  std::string name;
  name.reserve(path.size() - from + 7);
  name.append(path, from, std::string::npos).append("(Clone)");
  Object* o = Engine::current().CreateObject(std::move(name), parent);
  it->second(*o);
  return o;
}

std::optional<std::string> Resources::LoadText(const std::string& path) const {
  // Resource paths are fixed names chosen by the game, never player input; still refuse
  // anything that would climb out of the assets folder.
  if (path.find("..") != std::string::npos || (!path.empty() && path[0] == '/'))
    return std::nullopt;
  for (const char* ext : {".json", ".txt", ""}) {
    const std::string file = assetDir_ + "/" + path + ext;
    files::ReadResult r = files::ReadRegularFile(file);
    if (r) return std::move(r.bytes);
    if (r.status != files::ReadStatus::Missing) {
      // There is a resource by that name; another extension would not be the one meant.
      Log(file + ": " + r.error);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// The value of attribute attr="..." on the <svg> element, or 0.
static float ParseLength(const std::string& svg, const char* attr) {
  size_t tag = svg.find("<svg");
  if (tag == std::string::npos) return 0;
  size_t end = svg.find('>', tag);
  std::string key = std::string(" ") + attr + "=\"";
  size_t at = svg.find(key, tag);
  if (at == std::string::npos || at > end) return 0;
  return std::strtof(svg.c_str() + at + key.size(), nullptr);
}

Vector3 Resources::PictureSize(const std::string& picture, Vector3 fallback) {
  auto it = pictureSizes_.find(picture);
  if (it != pictureSizes_.end()) return it->second;
  // Pictures do not change while the game runs: remember sizes for the whole process, so
  // simulations that build thousands of boards read each file once.
  static std::mutex mutex;
  static std::unordered_map<std::string, Vector3> known;
  const std::string path = assetDir_ + "/" + picture;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (auto k = known.find(path); k != known.end()) return pictureSizes_[picture] = k->second;
  }
  Vector3 size = fallback;
  auto text = files::ReadFile(path);
  if (!text) {
    Log("Picture not found: " + picture);
  } else {
    std::string head = text->substr(0, 4096);
    float w = ParseLength(head, "width"), h = ParseLength(head, "height");
    if (w > 0 && h > 0) size = {w / 100.0f, h / 100.0f, 0};
    std::lock_guard<std::mutex> lock(mutex);
    known[path] = size;
  }
  pictureSizes_[picture] = size;
  return size;
}

}  // namespace engine
