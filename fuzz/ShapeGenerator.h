#pragma once
// Common ground of the structure-aware fuzz targets: the fuzzer's bytes are read as choices
// (which piece comes next, how often it repeats, which value it takes), so that small inputs
// grow into large, deeply structured texts that byte mutations alone rarely reach.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

class ShapeGenerator {
protected:
    explicit ShapeGenerator(FuzzedDataProvider& choices, size_t maxBytes)
        : in(choices), maxBytes(maxBytes) {}

    bool full() const { return out.size() >= maxBytes; }
    bool moreChoices() const { return in.remaining_bytes() > 0 && !full(); }

    // A repetition count: mostly small, sometimes anything up to `most`, sometimes `most`.
    int repeats(int most) {
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return in.ConsumeIntegralInRange(1, 8);
        case 1:
            return in.ConsumeIntegralInRange(1, 500);
        case 2:
            return in.ConsumeIntegralInRange(1, most);
        default:
            return most;
        }
    }

    // Appends `piece` `times` times, stopping when the text is full.
    void repeat(const std::string& piece, int times) {
        for (int i = 0; i < times && !full(); ++i)
            out += piece;
    }

    // Joins pieces in the order written. The choices inside a braced list are made from left
    // to right (unlike those in a chain of +), so an input grows the same text everywhere.
    static std::string join(std::initializer_list<std::string> pieces) {
        std::string text;
        for (const std::string& piece : pieces)
            text += piece;
        return text;
    }

    template <size_t N> const char* pick(const char* const (&values)[N]) {
        return in.PickValueInArray(values);
    }

    FuzzedDataProvider& in;
    const size_t maxBytes;
    std::string out;
};

// Where TESSERIN_FUZZ_DUMP names a file, the generated text is written there: run the target
// on a crash input with it set to see the text that crashed.
inline void dumpGenerated(const std::string& text) {
    static const char* const path = std::getenv("TESSERIN_FUZZ_DUMP");
    if (!path)
        return;
    if (FILE* f = std::fopen(path, "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}
