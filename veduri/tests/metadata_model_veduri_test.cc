/*
 * Checks the text ErrorTextForStatus gives for a status: a refused connection and an unreachable
 * host share one fixed sentence, while the other codes tried here appear as numbers. The texts are
 * compared letter for letter.
 */
#include "veduri/metadata_model_veduri.h"

#include <string>

#include "gtest/gtest.h"
#include "sysutils/status.h"
#include "sysutils/tests/os_status.h"

namespace {

using SysUtils::OsError;
using SysUtils::OsErrorStatus;

TEST(ErrorTextForStatusTest, NamesTheFailedConnectionOrTheCode) {
  EXPECT_EQ("Failed to connect to target VED URI.",
            ErrorTextForStatus(OsErrorStatus(OsError::kConnectionRefused)));
  EXPECT_EQ("Failed to connect to target VED URI.",
            ErrorTextForStatus(OsErrorStatus(OsError::kHostUnreachable)));
  EXPECT_EQ("Unknow error (error code: -1)", ErrorTextForStatus(-1));
  EXPECT_EQ("Unknow error (error code: 70007)", ErrorTextForStatus(70007));
  // The number behind a timeout comes from OsErrorStatus, so the expected text is built from it
  // instead of being written out.
  const SysUtils::Status timed_out = OsErrorStatus(OsError::kTimedOut);
  EXPECT_EQ("Unknow error (error code: " + std::to_string(timed_out) + ")",
            ErrorTextForStatus(timed_out));
}

}  // namespace
