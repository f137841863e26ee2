// The scene change. The fade itself comes with the start-up and scene flow; until then the
// change is immediate, at the end of the frame like every scene load.
#include "flow/transition.h"

#include "engine/engine.h"

void Transition::LoadLevel(const std::string& scene, float /*duration*/, engine::Color /*color*/) {
  engine::E().LoadScene(scene);
}
