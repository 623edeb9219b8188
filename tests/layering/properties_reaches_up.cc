// Must not compile: properties/ stands below plugin/, so a target that links
// only properties cannot see the plug-in's headers.
#include "plugin/delivery.h"
#include "properties/text_field.h"

void ReachesUp() { DeliverMessage("x", 1, nullptr); }
