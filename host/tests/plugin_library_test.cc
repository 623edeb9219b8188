/*
 * Loads small test libraries from disk and checks that PluginLibrary binds the create and release
 * functions or explains why it could not. Load comes first, and the two accessors then return
 * function pointers, hence the double parentheses at the calls.
 */
#include "host/plugin_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(PluginLibraryTest, BindsBothFactoriesOfALibrary) {
  PluginLibrary library;
  std::string error;
  ASSERT_TRUE(library.Load(FAKE_PLUGIN_PATH, &error)) << error;
  IPluginModel2* model = library.create()();
  ASSERT_NE(model, nullptr);
  ModelInfo info{};
  EXPECT_TRUE(model->GetModelInfo(&info));
  EXPECT_STREQ(info.id, "ID_FAKE");
  EXPECT_TRUE(library.release()(model));
  // The null result comes from the test library's own release function, which shows that the call
  // really reaches it.
  EXPECT_FALSE(library.release()(nullptr));
}

TEST(PluginLibraryTest, NamesTheFileLoadedWithoutLinks) {
  namespace fs = std::filesystem;
  // mkdtemp writes the final name into this array, so it cannot be a string literal.
  char pattern[] = "/tmp/plugin_library_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path link = fs::path(pattern) / "libplugin.so";
  fs::create_symlink(FAKE_PLUGIN_PATH, link);
  PluginLibrary library;
  std::string error;
  const bool loaded = library.Load(link.string(), &error);
  // Cleaned up before the assertion, so a failed load leaves no directory behind. Only the link
  // goes, not the library it points to.
  fs::remove_all(pattern);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(library.loaded_path(), fs::canonical(FAKE_PLUGIN_PATH).string());
}

TEST(PluginLibraryTest, ALibraryThatDoesNotLoadGivesDlerrorsText) {
  PluginLibrary library;
  std::string error;
  EXPECT_FALSE(library.Load("/nonexistent/libnothing.so", &error));
  EXPECT_NE(error.find("cannot load the plug-in library "
                       "/nonexistent/libnothing.so: "),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

// Here the file itself loads, so the error must name both the absent function and the library.
TEST(PluginLibraryTest, AMissingFactoryIsNamed) {
  PluginLibrary library;
  std::string error;
  EXPECT_FALSE(library.Load(NO_RELEASE_PLUGIN_PATH, &error));
  EXPECT_NE(error.find("has no ReleasePluginModel: "), std::string::npos)
      << error;
  EXPECT_NE(error.find(NO_RELEASE_PLUGIN_PATH), std::string::npos);
}

TEST(PluginLibraryTest, LoadsOnlyOnce) {
  PluginLibrary library;
  std::string error;
  ASSERT_TRUE(library.Load(FAKE_PLUGIN_PATH, &error)) << error;
  EXPECT_FALSE(library.Load(FAKE_PLUGIN_PATH, &error));
  EXPECT_EQ(error, "a plug-in library is already loaded");
}

}  // namespace
