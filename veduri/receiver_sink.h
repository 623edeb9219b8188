// Where a receiver hands on what it reads: every framed message that is not
// a keep-alive, and the connection markers. Declared by the receiver,
// supplied by its owner; called on the receiver thread only, one call at a
// time, and never under a lock of the receiver's.
#ifndef VEDURI_RECEIVER_SINK_H_
#define VEDURI_RECEIVER_SINK_H_

class ReceiverSink {
 public:
  virtual ~ReceiverSink() = default;

  // A whole message, both tags included; `length` in bytes, without the
  // terminating zero that follows the text while the call runs.
  virtual void DeliverMessage(const char* text, int length) = 0;
  // kConnectionLostMarker or kConnectionRestoreMarker; `length` counts the
  // terminating zero.
  virtual void DeliverConnectionMarker(const char* marker, int length) = 0;
};

#endif  // VEDURI_RECEIVER_SINK_H_
