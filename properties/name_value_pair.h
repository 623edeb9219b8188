// The value types in which settings travel inside the plug-in. Plain copyable
// values; no lock of their own.
#ifndef PROPERTIES_NAME_VALUE_PAIR_H_
#define PROPERTIES_NAME_VALUE_PAIR_H_

#include <string>

// A setting's name and its value text, both byte strings.
struct NameValuePair {
  std::string name;
  std::string value;
};

inline bool operator==(const NameValuePair& a, const NameValuePair& b) {
  return a.name == b.name && a.value == b.value;
}
inline bool operator!=(const NameValuePair& a, const NameValuePair& b) {
  return !(a == b);
}

// One choice of a combo box or radio: the value it stores and the text the
// host shows for it.
struct ChoiceItem {
  std::string value;
  std::string text;
};

inline bool operator==(const ChoiceItem& a, const ChoiceItem& b) {
  return a.value == b.value && a.text == b.text;
}
inline bool operator!=(const ChoiceItem& a, const ChoiceItem& b) {
  return !(a == b);
}

#endif  // PROPERTIES_NAME_VALUE_PAIR_H_
