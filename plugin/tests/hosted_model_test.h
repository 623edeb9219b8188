// A fixture with one test model attached to a fake host, for the tests that
// drive the model as a host does.
#ifndef PLUGIN_TESTS_HOSTED_MODEL_TEST_H_
#define PLUGIN_TESTS_HOSTED_MODEL_TEST_H_

#include <memory>

#include "gtest/gtest.h"
#include "plugin/tests/test_model.h"
#include "tests/fake_host/fake_host.h"

namespace plugin_test {

using test_host::FakeHost;
using test_host::MetadataCall;
using test_host::NotifyCall;

class HostedModelTest : public testing::Test {
 protected:
  void SetUp() override {
    model_ = std::make_unique<TestModel>(&log_);
    host_.Attach(model_.get());
  }

  int State() {
    int state = -1;
    model_->GetModelState(&state);
    return state;
  }

  HookLog log_;
  FakeHost host_;
  std::unique_ptr<TestModel> model_;
};

}  // namespace plugin_test

#endif  // PLUGIN_TESTS_HOSTED_MODEL_TEST_H_
