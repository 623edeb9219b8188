// Offers arbitrary PropertyValueRecord arrays to the settings operations of a
// VED URI model, for channels of its own type, of an undeclared type, nested
// or missing, and aborts unless every result and every setting read back
// agrees with a plain restatement of the settings rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mds/host_records.h"
#include "plugin/model_instance.h"
#include "properties/name_value_pair.h"
#include "properties/prop_server_port.h"
#include "properties/property_line_edit.h"
#include "veduri/metadata_model_veduri.h"
#include "veduri/model_settings.h"

namespace {

using Records = std::unique_ptr<PropertyValueRecord[]>;
using Pairs = std::vector<NameValuePair>;

constexpr int64_t kModelId = 1000;
constexpr int64_t kPlateChannels[] = {1, 2, 3};
constexpr int64_t kOtherTypeChannel = 4;
constexpr int64_t kNestedChannel = 5;  // a child of channel 1
constexpr int64_t kMissingChannels[] = {6, -1,
                                        std::numeric_limits<int64_t>::min()};

constexpr char kOtherType[] = "ID_UNDECLARED_TYPE";
constexpr size_t kHostMaxLength = kServerHostMaxLength;
// The global id keeps its kind's default length.
constexpr size_t kGlobalIdMaxLength = CPropertyLineEdit::kDefaultMaxLength;
constexpr int kUnwritten = 0xA5;  // fills output arrays before each call
constexpr int kCountSentinel = -7;

void Check(bool condition) {
  if (!condition) std::abort();
}

// A host array of exactly `count` records, so that ASan sees any access
// beyond it; the bytes are kUnwritten.
Records NewRecords(size_t count) {
  Records records(new PropertyValueRecord[count]);
  std::memset(records.get(), kUnwritten, count * sizeof(PropertyValueRecord));
  return records;
}

// A field's text: up to its first NUL, at most the whole field.
std::string FieldText(const char* field, size_t size) {
  const char* nul = static_cast<const char*>(std::memchr(field, '\0', size));
  return std::string(field,
                     nul == nullptr ? size : static_cast<size_t>(nul - field));
}

// The field holds `text`, cut to size-1 bytes (a host field read without a
// NUL is one byte longer than a field can be written with one), followed by
// NUL bytes up to its last byte.
void CheckField(const char* field, size_t size, const std::string& text) {
  static const char kZeros[sizeof(PropertyValueRecord::value)] = {};
  Check(size > 0 && size <= sizeof(kZeros));
  const size_t shown = text.size() < size ? text.size() : size - 1;
  Check(std::memcmp(field, text.data(), shown) == 0);
  Check(std::memcmp(field + shown, kZeros, size - shown) == 0);
}

void CheckRecord(const PropertyValueRecord& record, const NameValuePair& pair) {
  CheckField(record.name, sizeof(record.name), pair.name);
  CheckField(record.value, sizeof(record.value), pair.value);
}

NameValuePair RecordPair(const PropertyValueRecord& record) {
  return NameValuePair{FieldText(record.name, sizeof(record.name)),
                       FieldText(record.value, sizeof(record.value))};
}

PropertyValueRecord MakeRecord(const std::string& name,
                               const std::string& value) {
  PropertyValueRecord record;
  std::memset(&record, 0, sizeof(record));
  std::memcpy(record.name, name.data(), name.size());
  std::memcpy(record.value, value.data(), value.size());
  return record;
}

bool AllDigits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The port rule: one int read by a stream, then the port property's bounds.
bool ReadPort(const std::string& text, int64_t* port) {
  std::istringstream stream(text);
  int number = 0;
  stream >> number;
  if (stream.fail()) return false;
  if (number < CPropServerPort::kLowestPort ||
      number > CPropServerPort::kHighestPort) {
    return false;
  }
  *port = number;
  return true;
}

bool ValidGlobalId(const std::string& text) {
  return text.size() <= kGlobalIdMaxLength && AllDigits(text);
}

// The settings the model must hold, and the results it must give.
class Expected {
 public:
  Expected() {
    for (int64_t id : kPlateChannels) channels_[id].plate = true;
    channels_[kOtherTypeChannel].plate = false;
    Reset();
  }

  void Reset() {
    host_ = kDefaultServerHost;
    port_ = kDefaultServerPort;
    for (auto& entry : channels_) {
      Channel& channel = entry.second;
      channel.settings.clear();
      if (channel.plate) {
        channel.settings.push_back({kGlobalIdSetting, kDefaultGlobalId});
      }
    }
  }

  // Every record is offered to its property; an invalid value is refused.
  bool ApplyModel(const PropertyValueRecord* records, int count) {
    bool result = true;
    for (int i = 0; i < count; ++i) {
      const NameValuePair pair = RecordPair(records[i]);
      if (pair.name == kServerHostSetting) {
        if (pair.value.size() <= kHostMaxLength) {
          host_ = pair.value;
        } else {
          result = false;
        }
      } else if (pair.name == kServerPortSetting) {
        result = ReadPort(pair.value, &port_) && result;
      }
    }
    return result;
  }

  // The records replace a top-level channel's settings whole; on a plate
  // channel an invalid "VedUriEditGlobalID" is stored as the default.
  bool ApplyChannel(int64_t id, const PropertyValueRecord* records, int count) {
    auto it = channels_.find(id);
    if (it == channels_.end()) return true;
    bool result = true;
    Pairs pairs;
    for (int i = 0; i < count; ++i) {
      NameValuePair pair = RecordPair(records[i]);
      if (it->second.plate && pair.name == kGlobalIdSetting &&
          !ValidGlobalId(pair.value)) {
        pair.value = kDefaultGlobalId;
        result = false;
      }
      pairs.push_back(pair);
    }
    it->second.settings = pairs;
    return result;
  }

  Pairs ModelSettings() const {
    return {{kServerHostSetting, host_},
            {kServerPortSetting, std::to_string(port_)}};
  }

  // Null for an id that is not a top-level channel.
  const Pairs* ChannelSettings(int64_t id) const {
    auto it = channels_.find(id);
    return it == channels_.end() ? nullptr : &it->second.settings;
  }

  bool IsPlate(int64_t id) const {
    auto it = channels_.find(id);
    return it != channels_.end() && it->second.plate;
  }

 private:
  struct Channel {
    bool plate = false;
    Pairs settings;
  };

  std::string host_;
  int64_t port_ = 0;
  std::map<int64_t, Channel> channels_;
};

// One model per process with its channels; every input starts from the same
// settings so that a crash replays from its input alone.
class Fixture {
 public:
  Fixture() {
    Check(model_.SetModelId(kModelId));
    for (int64_t id : kPlateChannels) {
      Check(model_.AddChannel(kModelId, id, kPlateChannelType));
    }
    Check(model_.AddChannel(kModelId, kOtherTypeChannel, kOtherType));
    Check(model_.AddChannel(kPlateChannels[0], kNestedChannel,
                            kPlateChannelType));
    for (int64_t id : kPlateChannels) ids_.push_back(id);
    ids_.push_back(kOtherTypeChannel);
    ids_.push_back(kNestedChannel);
    for (int64_t id : kMissingChannels) ids_.push_back(id);
    Reset();
  }

  void Reset() {
    expected_.Reset();
    const PropertyValueRecord model[] = {
        MakeRecord(kServerHostSetting, kDefaultServerHost),
        MakeRecord(kServerPortSetting, std::to_string(kDefaultServerPort))};
    Check(model_.SetModelSettings(model, 2));
    CheckModel();
    const PropertyValueRecord plate[] = {
        MakeRecord(kGlobalIdSetting, kDefaultGlobalId)};
    for (int64_t id : ids_) {
      Check(
          model_.SetChannelSettings(id, plate, expected_.IsPlate(id) ? 1 : 0));
      CheckChannel(id);
    }
  }

  // The records to the model and to every channel id, each checked after.
  void Offer(const PropertyValueRecord* records, int count) {
    const bool model_result = expected_.ApplyModel(records, count);
    Check(model_.SetModelSettings(records, count) == model_result);
    CheckModel();
    for (int64_t id : ids_) {
      const bool channel_result = expected_.ApplyChannel(id, records, count);
      Check(model_.SetChannelSettings(id, records, count) == channel_result);
      CheckChannel(id);
    }
  }

  // A negative count offers nothing.
  void SetModelNegative(const PropertyValueRecord* records) {
    Check(model_.SetModelSettings(records, -1));
    Check(model_.SetModelSettings(records, std::numeric_limits<int>::min()));
    CheckModel();
  }

 private:
  // Host and port read back as the properties hold them, in declaration
  // order, and the model takes its own report back unchanged.
  void CheckModel() {
    int count = kCountSentinel;
    Check(model_.GetModelSettingCount(&count));
    Check(count == 2);
    const Pairs settings = expected_.ModelSettings();
    Records out = NewRecords(2);
    Check(model_.GetModelSettings(out.get(), count));
    for (size_t i = 0; i < settings.size(); ++i) {
      CheckRecord(out[i], settings[i]);
    }
    const std::string host = FieldText(out[0].value, sizeof(out[0].value));
    Check(host.size() <= kHostMaxLength);
    const std::string port = FieldText(out[1].value, sizeof(out[1].value));
    int64_t number = 0;
    Check(ReadPort(port, &number) && AllDigits(port) && port[0] != '0');

    Check(model_.SetModelSettings(out.get(), count));
    Records again = NewRecords(2);
    Check(model_.GetModelSettings(again.get(), count));
    Check(std::memcmp(out.get(), again.get(), 2 * sizeof(out[0])) == 0);
  }

  void CheckChannel(int64_t id) {
    const Pairs* settings = expected_.ChannelSettings(id);
    int count = kCountSentinel;
    Check(model_.GetChannelSettingCount(id, &count));
    if (settings == nullptr) {
      // Nested or missing: not found, nothing written.
      Check(count == kCountSentinel);
      Records out = NewRecords(1);
      Records untouched = NewRecords(1);
      Check(!model_.GetChannelSettings(id, out.get(), 1));
      Check(std::memcmp(out.get(), untouched.get(), sizeof(out[0])) == 0);
      return;
    }
    Check(count >= 0 && static_cast<size_t>(count) == settings->size());
    Records out = NewRecords(settings->size());
    Check(model_.GetChannelSettings(id, out.get(), count));
    for (size_t i = 0; i < settings->size(); ++i) {
      CheckRecord(out[i], (*settings)[i]);
      if (expected_.IsPlate(id) &&
          FieldText(out[i].name, sizeof(out[i].name)) == kGlobalIdSetting) {
        Check(ValidGlobalId(FieldText(out[i].value, sizeof(out[i].value))));
      }
    }
    if (count > 0) {
      // A shorter array receives the first records only.
      Records part = NewRecords(settings->size() - 1);
      Check(model_.GetChannelSettings(id, part.get(), count - 1));
      Check(std::memcmp(part.get(), out.get(),
                        (settings->size() - 1) * sizeof(out[0])) == 0);
    }

    // Stored settings are valid: offered back they pass unchanged.
    Check(model_.SetChannelSettings(id, out.get(), count));
    Records again = NewRecords(settings->size());
    Check(model_.GetChannelSettings(id, again.get(), count));
    Check(std::memcmp(out.get(), again.get(),
                      settings->size() * sizeof(out[0])) == 0);
  }

  ModelInstance<CMetadataModelVEDURI> model_;
  Expected expected_;
  std::vector<int64_t> ids_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  fixture.Reset();

  const size_t n = size / sizeof(PropertyValueRecord);
  if (n > static_cast<size_t>(std::numeric_limits<int>::max())) return 0;
  Records records = NewRecords(n);
  std::memcpy(records.get(), data, n * sizeof(PropertyValueRecord));

  fixture.SetModelNegative(records.get());
  // Every prefix and every suffix, so each count meets both array ends.
  for (size_t count = 0; count <= n; ++count) {
    fixture.Offer(records.get(), static_cast<int>(count));
    if (count < n) {
      fixture.Offer(records.get() + (n - count), static_cast<int>(count));
    }
  }
  return 0;
}
