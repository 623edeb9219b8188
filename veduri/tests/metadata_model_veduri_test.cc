#include "veduri/metadata_model_veduri.h"

#include <cerrno>

#include "gtest/gtest.h"
#include "sysutils/status.h"

namespace {

// APR reports system errors by their errno value on Unix.
TEST(ErrorTextForStatusTest, NamesTheFailedConnectionOrTheCode) {
  EXPECT_EQ("Failed to connect to target VED URI.",
            ErrorTextForStatus(ECONNREFUSED));
  EXPECT_EQ("Failed to connect to target VED URI.",
            ErrorTextForStatus(EHOSTUNREACH));
  EXPECT_EQ("Unknow error (error code: -1)", ErrorTextForStatus(-1));
  EXPECT_EQ("Unknow error (error code: 70007)", ErrorTextForStatus(70007));
  EXPECT_EQ("Unknow error (error code: " + std::to_string(ETIMEDOUT) + ")",
            ErrorTextForStatus(ETIMEDOUT));
}

}  // namespace
