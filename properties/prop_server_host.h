// A line edit holding a host name or address, with no rule beyond the line
// edit's; its Clone is a plain line edit. Owned by a property list; callers
// hold the model's lock.
#ifndef PROPERTIES_PROP_SERVER_HOST_H_
#define PROPERTIES_PROP_SERVER_HOST_H_

#include "properties/property_line_edit.h"

class CPropServerHost : public CPropertyLineEdit {
 public:
  CPropServerHost() = default;
  // Copies are made only through the inherited Clone, as the base kind.
  CPropServerHost(const CPropServerHost&) = delete;

  ~CPropServerHost() override;
  bool IsValid(const NameValuePair& pair) const override;
};

#endif  // PROPERTIES_PROP_SERVER_HOST_H_
