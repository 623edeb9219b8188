// A line edit holding an IPv4 address or the local host name; its Clone
// is a plain line edit. Owned by a property list; callers hold the model's
// lock.
#ifndef PROPERTIES_PROP_SERVER_IP_H_
#define PROPERTIES_PROP_SERVER_IP_H_

#include "properties/property_line_edit.h"

class CPropServerIP : public CPropertyLineEdit {
 public:
  CPropServerIP() = default;
  // Copies are made only through the inherited Clone, as the base kind.
  CPropServerIP(const CPropServerIP&) = delete;

  ~CPropServerIP() override;
  // The line edit's rule first; then "localhost" in any letter case, with or
  // without a final dot, four dotted parts below 256 read like sscanf
  // "%u.%u.%u.%u", or any other number the system reads as an address.
  bool IsValid(const NameValuePair& pair) const override;
};

#endif  // PROPERTIES_PROP_SERVER_IP_H_
