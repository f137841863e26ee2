// Templates by resource path and packaged text resources. A template is a small factory
// registered in code that builds an object (components and sprite); its picture comes from
// the assets folder. A missing template or picture is logged and skipped, never a crash.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/math.h"

namespace engine {

class Object;

// The text of a regular file of at most maxBytes, read as files::ReadRegularFile reads it, or
// nullptr with the reason in *error. A file read before on this thread and not changed since
// (the same file, size, modification and change times) is not read again: every play reads the
// same screens, settings and levels, and a bot plays thousands. A file changed shortly before
// it was read is read again next time, since a change in the same clock tick would not show.
std::shared_ptr<const std::string> ReadKeptText(const std::string& path, size_t maxBytes,
                                                std::string* error);

// Small screens get the reduced texture set: pictures rasterised at half the size they are
// drawn at (they are stretched back up), and read from under "360p/" where that set has its
// own file for the picture.
inline constexpr int kReducedTexturesMaxHeight = 699;
struct TextureSet {
  std::string prefix;  // put before a picture's resource path: "360p/" or ""
  float rasterScale;   // of the drawn size: 0.5 or 1
  bool operator==(const TextureSet&) const = default;
};
TextureSet TextureSetFor(int screenHeight);

class Resources {
 public:
  using Builder = std::function<void(Object&)>;

  void SetAssetDir(std::string dir);
  const std::string& assetDir() const { return assetDir_; }

  void Register(const std::string& path, Builder builder);
  bool Has(const std::string& path) const { return templates_.count(path) != 0; }

  // Creates an object from the template at path, named after the path's last segment plus
  // "(Clone)", under parent (nullptr: a scene root). nullptr (and a log line) if unknown.
  Object* Instantiate(const std::string& path, Object* parent = nullptr);

  // The text resource at path: the file assetDir/path.json (or .txt, or path itself).
  std::optional<std::string> LoadText(const std::string& path) const;

  // World size of an SVG picture from its width/height (1/100 world unit each); cached.
  // A missing or unreadable picture gives `fallback` and one log line.
  Vector3 PictureSize(const std::string& picture, Vector3 fallback = {0.96f, 0.96f, 0});

  // The file a picture is drawn from on a screen this high: the reduced set's own file when
  // it has one, else the picture itself (assetDir/picture). Looked up once per picture.
  std::string PictureFile(const std::string& picture, int screenHeight) const;

 private:
  std::string assetDir_ = CORAL_ASSET_DIR;
  // Looked up for every piece and effect made: hashed rather than ordered.
  std::unordered_map<std::string, Builder> templates_;
  std::unordered_map<std::string, Vector3> pictureSizes_;
  mutable std::map<std::string, bool> reducedFiles_;  // picture: whether "360p/" has it
};

}  // namespace engine
