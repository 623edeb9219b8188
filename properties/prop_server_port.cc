#include "properties/prop_server_port.h"

#include "sysutils/number_text.h"

CPropServerPort::~CPropServerPort() = default;

bool CPropServerPort::IsValid(const NameValuePair& pair) const {
  if (!CPropertySpinBox::IsValid(pair)) return false;
  // Saturates, so 4294967376 cannot wrap round to 80.
  const int32_t port = AtoiSaturated(pair.value);
  return kLowestPort <= port && port <= kHighestPort;
}
