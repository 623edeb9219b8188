// The receiver thread's way into its model: whole messages and connection
// markers. Both run on the caller's thread (the receiver's), which every
// model counts as one of the plug-in's own for the duration of the call.
#ifndef PLUGIN_DELIVERY_H_
#define PLUGIN_DELIVERY_H_

class CMetadataModelBase1;

// The connection markers, compared as whole texts, byte for byte.
inline constexpr char kConnectionLostMarker[] = "##CONNECTION_LOST##";
inline constexpr char kConnectionRestoreMarker[] = "##CONNECTION_RESTORE##";

// The text goes to the model's OnMessage with its length; a null model or
// text does nothing. Connection markers travel only by
// DeliverConnectionMarker: a framed message can never equal one.
void DeliverMessage(const char* text, int length, CMetadataModelBase1* model);

// The lost marker notifies 3600, the restore marker 3601; any other text, a
// null model or no registered notify callback does nothing. The length is
// not used.
void DeliverConnectionMarker(const char* text, int length,
                             CMetadataModelBase1* model);

#endif  // PLUGIN_DELIVERY_H_
