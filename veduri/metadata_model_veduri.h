// The plug-in's one concrete model: a client of one VED URI licence-plate
// server. It declares itself to the host, drives one CVEDURIReceiver from the
// base's start/stop machine, and routes every received message to the
// channels whose "VedUriEditGlobalID" matches the message's channel number.
// Owned by the host between CreatePluginModel and ReleasePluginModel, made as
// ModelInstance<CMetadataModelVEDURI>; host threads, the base's worker and the
// receiver thread call it.
#ifndef VEDURI_METADATA_MODEL_VEDURI_H_
#define VEDURI_METADATA_MODEL_VEDURI_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugin/metadata_model_base.h"
#include "sysutils/status.h"
#include "veduri/lpr_route_table.h"
#include "veduri/model_settings.h"
#include "veduri/receiver_sink.h"

class CVEDURIReceiver;
class ReceiveTrace;

// The error text the host reads after a failed start with this status.
std::string ErrorTextForStatus(SysUtils::Status status);

class CMetadataModelVEDURI : public CMetadataModelBase1 {
 public:
  CMetadataModelVEDURI();
  ~CMetadataModelVEDURI() override;

 protected:
  bool DefineModelInfo() override;
  bool DefineModelType() override;
  bool DefineChannelTypeIds() override;
  bool DefineChannelTypeInfos() override;
  bool DefineProperties() override;
  bool DefineGenericChannelType() override;
  bool OnOpen() override;
  bool OnClose() override;
  bool OnStart() override;
  bool OnStop() override;
  bool DefineMetadataSchemas() override;
  bool DefineNotifyCodes() override;
  void OnMessage(const char* text, int length) override;
  void OnChannelsChanged() override REQUIRES(ModelLock);

 private:
  // What a start connects to, found again by name and class each time.
  struct ServerAddress {
    std::string host = kDefaultServerHost;
    uint16_t port = 0;
  };
  // False when a server setting's property is of another class; a setting
  // that is missing keeps its default.
  bool ReadServerAddress(ServerAddress* address) const REQUIRES(ModelLock);
  void SetErrorText(SysUtils::Status status);

  // The receiver's way into this model: the two delivery functions.
  class ReceiverDelivery final : public ReceiverSink {
   public:
    explicit ReceiverDelivery(CMetadataModelBase1* model) : model_(model) {}
    void DeliverMessage(const char* text, int length) override;
    void DeliverConnectionMarker(const char* marker, int length) override;

   private:
    CMetadataModelBase1* const model_;
  };

  ReceiverDelivery delivery_;  // outlives receiver_
  // Read once, at construction; null while the trace is off. Declared before
  // the receiver, which it outlives.
  const std::unique_ptr<ReceiveTrace> trace_;
  std::unique_ptr<CVEDURIReceiver> receiver_;
  std::vector<int64_t> targets_;   // receiver thread only
  std::vector<int32_t> answered_;  // receiver thread only, for the trace
  LprRouteTable routes_ GUARDED_BY(ModelLock);
};

#endif  // VEDURI_METADATA_MODEL_VEDURI_H_
