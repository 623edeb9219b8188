// Properties of every kind with chosen settings, and a readable dump of a
// property's fields, shared by the property tests.
#ifndef PROPERTIES_TESTS_PROPERTY_FIXTURE_H_
#define PROPERTIES_TESTS_PROPERTY_FIXTURE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "properties/prop_server_host.h"
#include "properties/prop_server_ip.h"
#include "properties/prop_server_port.h"
#include "properties/prop_text_edit.h"
#include "properties/property_check_box.h"
#include "properties/property_choice.h"
#include "properties/property_line_edit.h"
#include "properties/property_list.h"
#include "properties/property_slider.h"
#include "properties/property_spin_box.h"

namespace props_test {

std::unique_ptr<CPropertyCheckBox> MakeCheckBox(const std::string& name,
                                                bool checked);
// Works for CPropertyLineEdit, CPropServerIP and CPropServerHost.
template <typename Edit = CPropertyLineEdit>
std::unique_ptr<Edit> MakeLineEdit(const std::string& name,
                                   const std::string& text,
                                   int32_t max_length = 128,
                                   int32_t digits_only = 0) {
  auto edit = std::make_unique<Edit>();
  edit->SetName(name);
  edit->SetText(text);
  edit->SetMaxLength(max_length);
  edit->SetDigitsOnly(digits_only);
  return edit;
}
std::unique_ptr<CPropTextEdit> MakeTextEdit(const std::string& name,
                                            const std::string& text,
                                            int32_t max_length = 256);
// Works for CPropertyComboBox and CPropertyRadio; selects the first item.
template <typename Choice>
std::unique_ptr<Choice> MakeChoice(const std::string& name,
                                   const std::vector<ChoiceItem>& items) {
  auto choice = std::make_unique<Choice>();
  choice->SetName(name);
  choice->SetItems(items);
  return choice;
}
// Works for CPropertySlider, CPropertySpinBox and CPropServerPort.
template <typename Number>
std::unique_ptr<Number> MakeNumber(const std::string& name, int64_t value,
                                   int64_t minimum, int64_t maximum) {
  auto number = std::make_unique<Number>();
  number->SetName(name);
  number->SetValue(value);
  number->SetMinimum(minimum);
  number->SetMaximum(maximum);
  return number;
}

// Items whose shown texts differ from their values.
std::vector<ChoiceItem> ColourItems();

// One property of each class, every field set away from its default:
// check box, line edit, text edit, combo box, radio, slider, spin box,
// server IP, server host, server port, in that order.
PropertyList OneOfEach();

// Packed record fields may sit misaligned, so the checks take them by value
// instead of binding references to them.
template <typename T>
T ByValue(T value) {
  return value;
}

// Every field of the property as "field=value;" text, by its class.
std::string FieldsOf(const CMetadataProperty& property);

}  // namespace props_test

#endif  // PROPERTIES_TESTS_PROPERTY_FIXTURE_H_
