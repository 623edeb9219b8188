/*
 * Provides a text property whose check accepts everything.
 */
#include "properties/prop_text_edit.h"

CPropTextEdit::~CPropTextEdit() = default;

int32_t CPropTextEdit::GetKind() const { return kTextEdit; }

bool CPropTextEdit::IsValid(const NameValuePair& /*pair*/) const {
  return true;
}

std::unique_ptr<CMetadataProperty> CPropTextEdit::Clone() const {
  // make_unique could not reach the protected copy constructor.
  return std::unique_ptr<CMetadataProperty>(new CPropTextEdit(*this));
}
