/*
 * Builds property objects with known settings and turns a property into one comparable string.
 * Each builder fills a new object through its setters and hands ownership to the caller. OneOfEach
 * returns a fixed list that tests walk by index beside arrays of expected results, so its order
 * and values are part of what they check. FieldsOf lets a test compare an original with its clone
 * in one equality.
 */
#include "properties/tests/property_fixture.h"

#include <sstream>

namespace props_test {

std::unique_ptr<CPropertyCheckBox> MakeCheckBox(const std::string& name,
                                                bool checked) {
  auto box = std::make_unique<CPropertyCheckBox>();
  box->SetName(name);
  box->SetChecked(checked);
  return box;
}

std::unique_ptr<CPropTextEdit> MakeTextEdit(const std::string& name,
                                            const std::string& text,
                                            int32_t max_length) {
  auto edit = std::make_unique<CPropTextEdit>();
  edit->SetName(name);
  edit->SetText(text);
  edit->SetMaxLength(max_length);
  return edit;
}

std::vector<ChoiceItem> ColourItems() {
  return {{"r", "Red"}, {"g", "Green"}, {"b", "Blue"}};
}

PropertyList OneOfEach() {
  PropertyList list;
  list.push_back(MakeCheckBox("Check", true));
  auto edit = MakeLineEdit("Edit", "42", 10, 1);
  edit->SetExtraA(7);
  edit->SetExtraB(8);
  list.push_back(std::move(edit));
  list.push_back(MakeTextEdit("Text", "some words", 300));
  auto combo = MakeChoice<CPropertyComboBox>("Combo", ColourItems());
  // SetItems has already selected "r", so another value is picked here to make a lost selection
  // visible.
  combo->SetCurrentValue("g");
  list.push_back(std::move(combo));
  auto radio = MakeChoice<CPropertyRadio>("Radio", ColourItems());
  radio->SetCurrentValue("b");
  list.push_back(std::move(radio));
  auto slider = MakeNumber<CPropertySlider>("Slider", -5, -10, 10);
  slider->SetStep(2);
  slider->SetExtra(3);
  list.push_back(std::move(slider));
  // These bounds differ from the 100 to 1000 of a fresh spin box, so a copy that kept the defaults
  // would not match.
  auto spin = MakeNumber<CPropertySpinBox>("Spin", 250, 200, 300);
  spin->SetStep(5);
  list.push_back(std::move(spin));
  list.push_back(MakeLineEdit<CPropServerIP>("Ip", "10.0.0.1", 15));
  list.push_back(MakeLineEdit<CPropServerHost>("Host", "example", 253));
  list.push_back(MakeNumber<CPropServerPort>("Port", 7000, 1, 65535));
  // back() is the port just added, so this has to run before anything else is pushed.
  list.back()->SetFlag(false);
  for (const auto& property : list) {
    property->SetLabel(property->GetName() + " label");
  }
  return list;
}

std::string FieldsOf(const CMetadataProperty& property) {
  std::ostringstream out;
  out << "kind=" << property.GetKind() << ";name=" << property.GetName()
      << ";label=" << property.GetLabel() << ";flag=" << property.GetFlag();
  // The casts are not exclusive: a slider matches as a number and as a slider, and both sections
  // are printed. A cast that does not match gives null and its section is skipped.
  if (const auto* box = dynamic_cast<const CPropertyCheckBox*>(&property)) {
    out << ";checked=" << box->GetChecked();
  }
  if (const auto* text = dynamic_cast<const CPropertyText*>(&property)) {
    out << ";text=" << text->GetText() << ";max=" << text->GetMaxLength();
  }
  if (const auto* edit = dynamic_cast<const CPropertyLineEdit*>(&property)) {
    out << ";digits=" << edit->GetDigitsOnly() << ";a=" << edit->GetExtraA()
        << ";b=" << edit->GetExtraB();
  }
  if (const auto* choice = dynamic_cast<const CPropertyChoice*>(&property)) {
    NameValuePair raw;
    // WriteCurrentValue gives the stored value even with an empty item list, where GetCurrentValue
    // returns an empty string.
    choice->WriteCurrentValue(&raw);
    out << ";current=" << raw.value << ";items=";
    for (const ChoiceItem& item : choice->GetItems()) {
      out << item.value << "/" << item.text << ",";
    }
  }
  if (const auto* number = dynamic_cast<const CPropertyNumber*>(&property)) {
    out << ";value=" << number->GetValue() << ";min=" << number->GetMinimum()
        << ";max=" << number->GetMaximum() << ";step=" << number->GetStep();
  }
  if (const auto* slider = dynamic_cast<const CPropertySlider*>(&property)) {
    out << ";extra=" << slider->GetExtra();
  }
  return out.str();
}

}  // namespace props_test
