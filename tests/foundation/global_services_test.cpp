// The services that live for the whole run: the first one created is `instance`, a later
// copy removes its own object, and the object survives scene changes.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"

namespace {

template <class T>
class FoundationSingleInstance : public ::testing::Test {};
using Services = ::testing::Types<Configuration, StageLoader>;
TYPED_TEST_SUITE(FoundationSingleInstance, Services);

TYPED_TEST(FoundationSingleInstance, FirstStaysLaterCopiesGo) {
  engine::Engine eng;
  EXPECT_EQ(TypeParam::instance, nullptr);
  engine::Object* first = eng.CreateObject("First");
  TypeParam* kept = first->AddComponent<TypeParam>();
  EXPECT_EQ(TypeParam::instance, kept);
  EXPECT_TRUE(first->dontDestroyOnLoad);

  // Outside a frame the engine removes the copy at once, so only the handle is looked at.
  engine::Object* second = eng.CreateObject("Second");
  engine::Ref<engine::Object> secondRef(second);
  second->AddComponent<TypeParam>();
  EXPECT_EQ(TypeParam::instance, kept);
  eng.Step();
  EXPECT_FALSE(secondRef);

  eng.RegisterScene("Other", [] {});
  eng.LoadScene("Other");
  eng.Step();
  EXPECT_EQ(eng.Find("First"), first);
  EXPECT_EQ(TypeParam::instance, kept);

  eng.Destroy(first);
  eng.Step();
  EXPECT_EQ(TypeParam::instance, nullptr);
}

TYPED_TEST(FoundationSingleInstance, EngineTeardownClearsTheInstance) {
  {
    engine::Engine eng;
    eng.CreateObject("Service")->AddComponent<TypeParam>();
    EXPECT_NE(TypeParam::instance, nullptr);
  }
  EXPECT_EQ(TypeParam::instance, nullptr);
}

}  // namespace
