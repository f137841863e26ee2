// Camera fit for the play scene.
#include "flow/board_camera.h"

#include <algorithm>

#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/ui/rect_transform.h"

namespace {

// Room around the board for its frame, in world units on each side.
constexpr float kFrameMargin = 0.3f;
// A little air between the board and the displays, in screen pixels at 540 x 960.
constexpr float kGapPixels = 8.0f;

}  // namespace

// Compares the screen with the size of the last successful fit, so an unchanged screen costs two
// comparisons a frame. A change of board, rows, columns or the two displays does not trigger a
// refit; call Fit for that.
void BoardCamera::Update() {
  const engine::Engine& eng = engine::E();
  if (eng.screenWidth != fittedWidth_ || eng.screenHeight != fittedHeight_) Fit();
}

void BoardCamera::Fit() {
  engine::Engine& eng = engine::E();
  engine::Camera* camera = engine::Camera::main();
  // Leaves before the size is recorded, so Update tries again next frame until camera, board and a
  // real screen size exist.
  if (!camera || !board || eng.screenWidth < 1 || eng.screenHeight < 1) return;
  fittedWidth_ = eng.screenWidth;
  fittedHeight_ = eng.screenHeight;
  const float screenW = static_cast<float>(eng.screenWidth);
  const float screenH = static_cast<float>(eng.screenHeight);
  // Scales with screen height: 1920 pixels high gives 8 * 1920 / 960 = 16.
  const float gap = kGapPixels * screenH / 960.0f;

  // Screen y grows downwards here; a missing display leaves the band open to the screen's edge.
  float bandTop = 0, bandBottom = screenH;
  if (auto* rect = top ? top->GetComponent<engine::RectTransform>() : nullptr) {
    const engine::UIRect r = rect->ScreenRect();
    bandTop = std::clamp(r.y + r.h, 0.0f, screenH);
  }
  if (auto* rect = bottom ? bottom->GetComponent<engine::RectTransform>() : nullptr)
    bandBottom = std::clamp(rect->ScreenRect().y, bandTop, screenH);
  const float bandH = std::max(1.0f, bandBottom - bandTop - 2 * gap);

  const float boardW = static_cast<float>(columns) * itemGrid::NodeSize() + 2 * kFrameMargin;
  const float boardH = static_cast<float>(rows) * itemGrid::NodeSize() + 2 * kFrameMargin;
  // Pixels per world unit; the tighter direction decides. A 9.6 by 9.6 board on 540 pixels of
  // width and 600 of band gives min(56.25, 62.5) = 56.25.
  const float ppu = std::max(1.0f, std::min(screenW / boardW, bandH / boardH));
  camera->orthographicSize = screenH / (2 * ppu);

  // The board's cells are laid out around its object; their middle is what is centred.
  float centreY = board->position().y;
  if (auto* grid = board->GetComponent<itemGrid>(); grid && rows > 0) {
    const float firstY = grid->NodeLocalPosition(0, 0).y;
    const float lastY = grid->NodeLocalPosition(rows - 1, 0).y;
    centreY = board->TransformPoint({0, (firstY + lastY) / 2, 0}).y;
  }
  float centreX = board->position().x;
  if (auto* grid = board->GetComponent<itemGrid>(); grid && columns > 0) {
    const float firstX = grid->NodeLocalPosition(0, 0).x;
    const float lastX = grid->NodeLocalPosition(0, columns - 1).x;
    centreX = board->TransformPoint({(firstX + lastX) / 2, 0, 0}).x;
  }
  const float bandMid = (bandTop + bandBottom) / 2;
  engine::Object* camObj = camera->gameObject();
  const engine::Vector3 at = camObj->position();
  // A band middle above the screen's middle needs a lower camera: at 400 of 960 and 50 pixels per
  // unit, it drops (480 - 400) / 50 = 1.6 units.
  camObj->SetPosition({centreX, centreY - (screenH / 2 - bandMid) / ppu, at.z});

  if (background) {
    if (auto* sprite = background->GetComponent<engine::SpriteRenderer>()) {
      const float viewH = 2 * camera->orthographicSize, viewW = viewH * screenW / screenH;
      // The larger ratio covers the view in both directions, cropping the rest; the 0.01 floor
      // avoids dividing by a zero size.
      const float scale = std::max(viewH / std::max(sprite->size.y, 0.01f), viewW / std::max(sprite->size.x, 0.01f));
      background->localScale = {scale, scale, 1};
      const engine::Vector3 cam = camObj->position();
      background->SetPosition({cam.x, cam.y, background->position().z});
    }
  }
}
