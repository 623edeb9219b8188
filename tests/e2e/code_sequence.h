// The rule the notify codes of one started model follow while its connection
// comes and goes: two 3601 as it starts (receiver and worker), then only 3600
// (a loss, repeated while reconnecting fails, or the final stop) and 3601 (a
// reconnection), never two 3601 in a row. Pure function.
#ifndef TESTS_E2E_CODE_SEQUENCE_H_
#define TESTS_E2E_CODE_SEQUENCE_H_

#include <string>
#include <vector>

namespace e2e {

// Empty when the codes follow the rule; otherwise what breaks it, with the
// codes around the place.
std::string CodeSequenceProblem(const std::vector<int>& codes);

}  // namespace e2e

#endif  // TESTS_E2E_CODE_SEQUENCE_H_
