// A spin box holding a TCP port: 1 to 65535 on top of its own bounds; its
// Clone is a plain spin box. Owned by a property list; callers hold the
// model's lock.
#ifndef PROPERTIES_PROP_SERVER_PORT_H_
#define PROPERTIES_PROP_SERVER_PORT_H_

#include "properties/property_spin_box.h"

class CPropServerPort : public CPropertySpinBox {
 public:
  static constexpr int32_t kLowestPort = 1;
  static constexpr int32_t kHighestPort = 65535;

  CPropServerPort() = default;
  // Copies are made only through the inherited Clone, as the base kind.
  CPropServerPort(const CPropServerPort&) = delete;

  ~CPropServerPort() override;
  bool IsValid(const NameValuePair& pair) const override;
};

#endif  // PROPERTIES_PROP_SERVER_PORT_H_
