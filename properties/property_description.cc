/*
 * Turns properties into plain records for the host and frees them again. DescribeProperty fills
 * the common fields, then switches on the kind to allocate a detail record, which a DescribeAs
 * overload fills after a dynamic_cast. DescribeProperties and DescribeChannelTypes build arrays on
 * top of it, and the two Free functions walk the same structure back. The kind stored in a record
 * is what selects the type to delete, so it must stay unchanged between describing and freeing.
 */
#include "properties/property_description.h"

#include <string>
#include <vector>

#include "properties/prop_text_edit.h"
#include "properties/property_check_box.h"
#include "properties/property_choice.h"
#include "properties/property_line_edit.h"
#include "properties/property_slider.h"
#include "properties/property_spin_box.h"
#include "properties/text_field.h"

namespace {

// Each DescribeAs fills the zeroed details from the property when it is of
// the class the kind names.
bool DescribeAs(const CMetadataProperty& property, CheckBoxDetails* details) {
  const auto* box = dynamic_cast<const CPropertyCheckBox*>(&property);
  if (box == nullptr) return false;
  details->checked = box->GetChecked() ? 1 : 0;
  return true;
}

bool DescribeAs(const CMetadataProperty& property, LineEditDetails* details) {
  const auto* edit = dynamic_cast<const CPropertyLineEdit*>(&property);
  if (edit == nullptr) return false;
  details->maxLength = edit->GetMaxLength();
  details->extraA = edit->GetExtraA();
  WriteTextField(edit->GetText(), details->text);
  details->digitsOnly = edit->GetDigitsOnly();
  details->extraB = edit->GetExtraB();
  return true;
}

// Differs from the other overloads in allocating before it refuses a wrong class: such a record
// still owns an empty item array, which FreeDetails releases.
bool DescribeAs(const CMetadataProperty& property, ChoiceDetails* details) {
  const auto* choice = dynamic_cast<const CPropertyChoice*>(&property);
  const std::vector<ChoiceItem> items =
      choice == nullptr ? std::vector<ChoiceItem>() : choice->GetItems();
  // The host may walk the array of a choice record, so it always exists.
  details->items = new ChoiceItemRecord[items.size()]();
  // Stored only once the array exists: if the allocation throws, the record still says zero items
  // and holds no array.
  details->itemCount = static_cast<int32_t>(items.size());
  if (choice == nullptr) return false;
  // GetCurrentValue gives the empty text when the value is no longer among the items, so a stale
  // selection does not reach the record.
  WriteTextField(choice->GetCurrentValue(), details->currentValue);
  for (size_t j = 0; j < items.size(); ++j) {
    WriteTextField(items[j].text, details->items[j].text);
    WriteTextField(items[j].value, details->items[j].value);
  }
  return true;
}

bool DescribeAs(const CMetadataProperty& property, SliderDetails* details) {
  const auto* slider = dynamic_cast<const CPropertySlider*>(&property);
  if (slider == nullptr) return false;
  details->value = slider->GetValue();
  details->maximum = slider->GetMaximum();
  details->minimum = slider->GetMinimum();
  details->step = slider->GetStep();
  details->extra = slider->GetExtra();
  return true;
}

bool DescribeAs(const CMetadataProperty& property, SpinBoxDetails* details) {
  const auto* spin = dynamic_cast<const CPropertySpinBox*>(&property);
  if (spin == nullptr) return false;
  details->value = spin->GetValue();
  details->maximum = spin->GetMaximum();
  details->minimum = spin->GetMinimum();
  details->step = spin->GetStep();
  return true;
}

bool DescribeAs(const CMetadataProperty& property, TextEditDetails* details) {
  const auto* edit = dynamic_cast<const CPropTextEdit*>(&property);
  if (edit == nullptr) return false;
  details->maxLength = edit->GetMaxLength();
  WriteTextField(edit->GetText(), details->text);
  return true;
}

// Returns false when the class does not match the kind, but leaves the new detail record attached
// and zeroed apart from what DescribeAs wrote.
template <typename Details>
bool AttachDetails(const CMetadataProperty& property,
                   PropertyDescriptionRecord* record) {
  auto* details = new Details();
  // Attached before it is filled: if DescribeAs throws while copying a text or the items,
  // FreeDetails can still reach the record through this pointer.
  record->details = details;
  return DescribeAs(property, details);
}

// Deletes through the real record type, never through void*.
template <typename Details>
void DeleteDetails(PropertyDescriptionRecord* record) {
  delete static_cast<Details*>(record->details);
  // Cleared so that freeing the same record again deletes null, which does nothing.
  record->details = nullptr;
}

// The detail pointer carries no type, so the kind picks it. These cases must pair each kind with
// the same type as the switch in DescribeProperty; a kind added there and not here would leak its
// details.
void FreeDetails(PropertyDescriptionRecord* record) {
  switch (record->kind) {
    case kCheckBox:
      DeleteDetails<CheckBoxDetails>(record);
      break;
    case kLineEdit:
      DeleteDetails<LineEditDetails>(record);
      break;
    case kComboBox:
    case kRadio: {
      auto* choice = static_cast<ChoiceDetails*>(record->details);
      // The details are null when their allocation threw after the kind had been stored, so the
      // item array may only be looked up behind this check.
      if (choice != nullptr) {
        // Freed before the detail record, which holds the only pointer to it.
        delete[] choice->items;
        choice->items = nullptr;
      }
      DeleteDetails<ChoiceDetails>(record);
      break;
    }
    case kSlider:
      DeleteDetails<SliderDetails>(record);
      break;
    case kSpinBox:
      DeleteDetails<SpinBoxDetails>(record);
      break;
    case kTextEdit:
      DeleteDetails<TextEditDetails>(record);
      break;
    default:
      break;  // no detail record was made for an unknown kind
  }
}

}  // namespace

bool DescribeProperty(PropertyDescriptionRecord* record,
                      const CMetadataProperty& property) {
  WriteTextField(property.GetName(), record->name);
  WriteTextField(property.GetLabel(), record->label);
  record->flag = property.GetFlag() ? 1 : 0;
  record->kind = property.GetKind();
  // Nulled before the switch, so that an unknown kind or a failed allocation leaves nothing to
  // free. Details already attached to the record would be lost here, so callers pass one that owns
  // none.
  record->details = nullptr;
  switch (record->kind) {
    case kCheckBox:
      return AttachDetails<CheckBoxDetails>(property, record);
    case kLineEdit:
      return AttachDetails<LineEditDetails>(property, record);
    case kComboBox:
    case kRadio:
      return AttachDetails<ChoiceDetails>(property, record);
    case kSlider:
      return AttachDetails<SliderDetails>(property, record);
    case kSpinBox:
      return AttachDetails<SpinBoxDetails>(property, record);
    case kTextEdit:
      return AttachDetails<TextEditDetails>(property, record);
    default:
      return false;
  }
}

PropertyDescriptionRecord* DescribeProperties(const PropertyList& properties,
                                              int32_t* count) {
  auto* records = new PropertyDescriptionRecord[properties.size()]();
  // Computed ahead of the try block because the handler needs it too.
  const int32_t size = static_cast<int32_t>(properties.size());
  try {
    for (size_t i = 0; i < properties.size(); ++i) {
      // The result is ignored on purpose of position: a refused property keeps its record, so
      // record i belongs to property i.
      DescribeProperty(&records[i], *properties[i]);
    }
  } catch (...) {
    // Records not yet described are zero: freeing them frees nothing.
    FreePropertyDescriptions(records, size);
    // The count is written only on success, so a caller that catches this finds its variable
    // untouched.
    throw;
  }
  *count = size;
  return records;
}

// The count must be the one given when the array was made: a smaller one leaks details, a larger
// one reads past the end.
void FreePropertyDescriptions(PropertyDescriptionRecord* records,
                              int32_t count) {
  if (records == nullptr) return;
  for (int32_t i = 0; i < count; ++i) FreeDetails(&records[i]);
  delete[] records;
}

ChannelTypeDescriptionRecord* DescribeChannelTypes(
    const ChannelTypePropertyMap& map, int32_t* count) {
  auto* records = new ChannelTypeDescriptionRecord[map.size()]();
  const int32_t size = static_cast<int32_t>(map.size());
  try {
    size_t i = 0;
    // The map iterates in key order, and i turns that order into array positions.
    for (const auto& entry : map) {
      ChannelTypeDescriptionRecord& record = records[i++];
      WriteTextField(entry.first, record.id);
      int32_t descriptions = 0;
      // If this throws, the inner array is already freed and this record still holds null and
      // zero, so the handler below releases only the types finished earlier.
      record.descriptions = DescribeProperties(entry.second, &descriptions);
      record.descriptionCount = descriptions;
    }
  } catch (...) {
    FreeChannelTypeDescriptions(records, size);
    throw;
  }
  *count = size;
  return records;
}

void FreeChannelTypeDescriptions(ChannelTypeDescriptionRecord* records,
                                 int32_t count) {
  if (records == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    FreePropertyDescriptions(records[i].descriptions,
                             records[i].descriptionCount);
    records[i].descriptions = nullptr;
  }
  delete[] records;
}
