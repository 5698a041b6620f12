// Reads arbitrary bytes as a render template and fills every primitive kind from it.

#include "TemplateHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceLogging();
    FuzzTemplate::fillTemplate(reinterpret_cast<const char*>(data), size);
    return 0;
}
