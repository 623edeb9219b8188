/*
 * Accepts exactly what the line edit accepts, with no host check.
 */
#include "properties/prop_server_host.h"

CPropServerHost::~CPropServerHost() = default;

bool CPropServerHost::IsValid(const NameValuePair& pair) const {
  return CPropertyLineEdit::IsValid(pair);
}
