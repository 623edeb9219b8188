/*
 * Drives a ModelSession over a fake model and checks both what the session reports and what
 * reached the model. The fixture hands the fake to the session, which owns it from then on and
 * gives it back through a release function. Tests register an id first where channels are added,
 * because channels hang under that id. Settings are judged by what the model holds afterwards, so
 * a value it silently changed counts as refused. The last tests watch the call order from start to
 * release.
 */
#include "host/model_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/tests/fake_model.h"

namespace {

// The session calls this when it is done with the model, and this is where the fake is freed. A
// test must not delete fake_ as well.
bool ReleaseFake(IPluginModel2* model) {
  delete model;
  return true;
}

// The bodies are empty because the tests only compare these addresses with the ones the fake was
// given.
void OnMetadata(int64_t, int64_t, const char*, int, void*) {}
void OnNotify(int64_t, int, void*) {}

class ModelSessionTest : public ::testing::Test {
 protected:
  // The initialisers run in the order the members are declared, so fake_ must stay above session_;
  // otherwise the session would be built from a pointer not yet set.
  ModelSessionTest()
      : fake_(new FakeModel()),
        session_(new ModelSession(fake_, &ReleaseFake)) {}

  // The fixture itself is the callback context, which gives the tests a known pointer to compare.
  // A failed ASSERT returns from this helper only, not from the test that called it.
  void Register(int64_t model_id) {
    std::string error;
    ASSERT_TRUE(
        session_->Register(model_id, &OnMetadata, &OnNotify, this, &error))
        << error;
  }

  FakeModel* fake_;  // owned by the session
  std::unique_ptr<ModelSession> session_;
  std::string error_;
};

TEST_F(ModelSessionTest, RegistersIdAndBothCallbacksWithOneContext) {
  Register(77);
  EXPECT_EQ(fake_->model_id, 77);
  EXPECT_EQ(fake_->metadata_fn, &OnMetadata);
  EXPECT_EQ(fake_->notify_fn, &OnNotify);
  EXPECT_EQ(fake_->context, this);
}

TEST_F(ModelSessionTest, AppliesKnownSettingsInOrder) {
  ASSERT_TRUE(session_->ApplySettings(
      {{"ModelLPRServerIP", "lpr.local"}, {"ModelLPRServerPort", "7010"}},
      &error_))
      << error_;
  // Read back through the session after applying, so this shows what the model stored: port 7010
  // in place of its default 7000.
  EXPECT_EQ(session_->ModelSettings(),
            (std::vector<Setting>{{"ModelLPRServerIP", "lpr.local"},
                                  {"ModelLPRServerPort", "7010"}}));
}

// The message is searched for inside the error, so it may be just a part of the full text.
struct RefusedSetting {
  Setting setting;
  const char* message;
};

class ModelSessionRefusalTest
    : public ModelSessionTest,
      public ::testing::WithParamInterface<RefusedSetting> {};

// Index 1 is the port in the fake's list of settings. It must still read 7000 in every case,
// including those where another setting was refused.
TEST_P(ModelSessionRefusalTest, NamesTheSettingAndWhatTheModelKeeps) {
  EXPECT_FALSE(session_->ApplySettings({GetParam().setting}, &error_));
  EXPECT_NE(error_.find(GetParam().message), std::string::npos) << error_;
  EXPECT_EQ(session_->ModelSettings()[1].second, "7000");
}

// Each case is stopped for a different reason: a name the model lacks, answered with the names it
// has; a port the model does not accept, so it keeps the old one; and a value of 257 bytes, one
// over the limit of 256.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModelSessionRefusalTest,
    ::testing::Values(
        RefusedSetting{{"ModelLPRServerPot", "1"},
                       "the model has no setting \"ModelLPRServerPot\" (it "
                       "has: ModelLPRServerIP, ModelLPRServerPort)"},
        RefusedSetting{{"ModelLPRServerPort", "0"},
                       "the model refused ModelLPRServerPort=\"0\" and keeps "
                       "\"7000\""},
        RefusedSetting{{"ModelLPRServerIP", std::string(257, 'h')},
                       "the value of ModelLPRServerIP is longer than 256 "
                       "bytes"}));

// Each pair is a channel id and the global id to store in that channel. Registering with 5 comes
// first because that id becomes the parent of the channels.
TEST_F(ModelSessionTest, AddsChannelsUnderTheModelWithTheirGlobalIds) {
  Register(5);
  ASSERT_TRUE(session_->AddChannels({{101, "3"}, {102, "12"}}, &error_))
      << error_;
  ASSERT_EQ(fake_->channels.size(), 2u);
  EXPECT_EQ(fake_->channels[0].parent, 5);
  EXPECT_EQ(fake_->channels[0].type, "ID_VED_URI_CH_PLATE");
  EXPECT_EQ(session_->ChannelSettings(101),
            (std::vector<Setting>{{"VedUriEditGlobalID", "3"}}));
  EXPECT_EQ(session_->ChannelSettings(102),
            (std::vector<Setting>{{"VedUriEditGlobalID", "12"}}));
}

struct DefaultsCase {
  const char* label;
  std::vector<Setting> defaults;
  std::vector<Setting> stored;
};

class ModelSessionDefaultsTest
    : public ModelSessionTest,
      public ::testing::WithParamInterface<DefaultsCase> {};

// The defaults must be in place before AddChannels, which merges the global id into the settings a
// new channel starts with. Other entries keep their value and position.
TEST_P(ModelSessionDefaultsTest, KeepsTheChannelsOtherSettings) {
  Register(5);
  fake_->channel_defaults = GetParam().defaults;
  ASSERT_TRUE(session_->AddChannels({{201, "4"}}, &error_)) << error_;
  EXPECT_EQ(session_->ChannelSettings(201), GetParam().stored);
}

// The three cases cover an existing entry that is overwritten where it stands, a missing one that
// is added at the end, and an empty list that gains its only entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModelSessionDefaultsTest,
    ::testing::Values(
        DefaultsCase{"replaced_in_place",
                     {{"Other", "kept"}, {"VedUriEditGlobalID", "0"}},
                     {{"Other", "kept"}, {"VedUriEditGlobalID", "4"}}},
        DefaultsCase{"appended_when_missing",
                     {{"Other", "kept"}},
                     {{"Other", "kept"}, {"VedUriEditGlobalID", "4"}}},
        DefaultsCase{"no_defaults", {}, {{"VedUriEditGlobalID", "4"}}}),
    [](const ::testing::TestParamInfo<DefaultsCase>& p) {
      // GoogleTest builds the test name from this label, so labels must be unique and use only
      // letters, digits and underscores.
      return std::string(p.param.label);
    });

// The fake stores 0 when given 3a. The session notices that the stored value differs from the
// requested one and fails, where it could otherwise run with the wrong channel.
TEST_F(ModelSessionTest, ReportsAGlobalIdTheModelRepaired) {
  Register(5);
  EXPECT_FALSE(session_->AddChannels({{101, "3a"}}, &error_));
  EXPECT_EQ(error_,
            "channel 101: the model refused VedUriEditGlobalID=\"3a\" and "
            "stored \"0\"");
}

TEST_F(ModelSessionTest, RefusesMoreChannelsThanTheTypeAllows) {
  Register(5);
  EXPECT_FALSE(session_->AddChannels({{1, "1"}, {2, "2"}, {3, "3"}}, &error_));
  EXPECT_EQ(error_,
            "3 channels are more than the model allows for "
            "ID_VED_URI_CH_PLATE");
  // The count is checked before the first channel is added, so a refusal leaves the model with
  // none instead of the two that would fit.
  EXPECT_TRUE(fake_->channels.empty());
}

// Only the last two calls are compared, so earlier calls made while registering do not matter. A
// copy is taken each time because the fake's list goes on growing.
TEST_F(ModelSessionTest, StartsThenStopsAndClosesOnDestruction) {
  Register(5);
  ASSERT_TRUE(session_->Start(&error_)) << error_;
  std::vector<std::string> calls = fake_->calls;
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"OpenModel", "StartModel(true)"}));
  session_->Stop();
  calls = fake_->calls;
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"StopModel(true)", "CloseModel"}));
  // A repeated Stop must add no calls, since the destructor may follow an explicit Stop.
  session_->Stop();
  EXPECT_EQ(fake_->calls.size(), calls.size()) << "stops only once";
}

TEST_F(ModelSessionTest, AFailedStartGivesTheModelsErrorText) {
  fake_->start_succeeds = false;
  EXPECT_FALSE(session_->Start(&error_));
  EXPECT_EQ(error_, "Failed to connect to target VED URI.");
}

// An empty text from the model is replaced, so a failed start does not end in a blank error.
TEST_F(ModelSessionTest, AFailedStartWithoutTextSaysSo) {
  fake_->start_succeeds = false;
  fake_->error_text = "";
  EXPECT_FALSE(session_->Start(&error_));
  EXPECT_EQ(error_, "no error text");
}

TEST(ModelSessionLifetimeTest, DestructionStopsClosesAndReleasesInOrder) {
  // The release function is a plain function pointer and cannot capture, so the list it fills has
  // to be static. It is cleared first because a static outlives one run of the test.
  static std::vector<std::string> seen;
  seen.clear();
  struct Release {
    static bool Fn(IPluginModel2* model) {
      FakeModel* fake = static_cast<FakeModel*>(model);
      // The calls are copied before the delete, as the fake takes its own list with it. The inner
      // block ends the session before the list is compared.
      seen = fake->calls;
      seen.push_back("ReleasePluginModel");
      delete fake;
      return true;
    }
  };
  FakeModel* fake = new FakeModel();
  {
    ModelSession session(fake, &Release::Fn);
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"OpenModel", "StartModel(true)",
                                            "StopModel(true)", "CloseModel",
                                            "ReleasePluginModel"}));
}

// Without a start there is nothing to stop or close, so the fake's call list must still be empty
// when it reaches the release function.
TEST(ModelSessionLifetimeTest, AModelNeverOpenedIsOnlyReleased) {
  static std::vector<std::string> seen;
  seen.clear();
  struct Release {
    static bool Fn(IPluginModel2* model) {
      FakeModel* fake = static_cast<FakeModel*>(model);
      seen = fake->calls;
      delete fake;
      return true;
    }
  };
  { ModelSession session(new FakeModel(), &Release::Fn); }
  EXPECT_TRUE(seen.empty());
}

}  // namespace
