// Runs arbitrary scripts through the whole export pipeline (parse, resolve, build with small
// limits, fill a template) and checks that whatever the build emits is finite text.

#include "PipelineHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceLogging();
    FuzzPipeline::exportScript(fuzzText(data, size));
    return 0;
}
