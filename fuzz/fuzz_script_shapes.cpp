// Grows scripts from the fuzzer's choices and runs them through the export pipeline: long
// loop chains in one action (also inside rule bodies), deep brace nesting, long retirement
// chains, loop counts whose products pass 64 bits, extreme depth limits and set commands,
// many rules defined twice, recursion, and stray bytes between them.

#include "PipelineHarness.h"
#include "ShapeGenerator.h"

#include <bitset>
#include <cstdint>

namespace {

// As large as the fuzzer's own inputs may be.
constexpr size_t maxScriptBytes = 1 << 20;
constexpr int callableRules = 8; // r0 .. r7

// The base is private, so a caller sees only generate(). An object serves for one script, since
// nothing here resets `out`, `called`, `defined` or `chains`.
class ScriptShapes : ShapeGenerator {
public:
    explicit ScriptShapes(FuzzedDataProvider& choices) : ShapeGenerator(choices, maxScriptBytes) {}

    // Of the numbers drawn, 8 and 9 both reach the default. Pieces are not checked for validity,
    // so a brace left open takes in what follows it.
    std::string generate() {
        while (moreChoices()) {
            switch (in.ConsumeIntegralInRange(0, 9)) {
            case 0:
                loopChain();
                break;
            case 1:
                rule();
                break;
            case 2:
                retirementChain();
                break;
            case 3:
                deepBraces();
                break;
            case 4:
                setCommand();
                break;
            case 5:
                namesDefinedTwice();
                break;
            case 6:
                recursion();
                break;
            case 7:
                out += in.ConsumeRandomLengthString(32);
                break;
            default:
                out += join({transformations(), " ", name(), "\n"});
                break;
            }
        }
        // Every rule that was called gets a body, so that most scripts reach the builder.
        for (int k = 0; k < callableRules; ++k)
            if (called[size_t(k)] && !defined[size_t(k)])
                out += "rule r" + std::to_string(k) + " { box }\n";
        return out;
    }

private:
    // Returns text rather than a number, so that a script can hold counts that no 32-bit int can,
    // such as 2147483648, or spellings such as +3.
    std::string count() {
        // Values at and just past integer limits. 3037000500 squared is 9223372037000250000, just
        // above the largest signed 64-bit value 9223372036854775807, so two loops with that count
        // already pass it; four loops of 65536 multiply to 2 to the 64th.
        static const char* const extremes[] = {
            "0",          "1",           "2",           "-1",         "10",
            "10000",      "65536",       "3037000500",  "2000000000", "2147483647",
            "2147483648", "-2147483648", "-2147483647", "+3",         "9223372036854775807"};
        switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            return std::to_string(in.ConsumeIntegralInRange(0, 20));
        case 1:
            return pick(extremes);
        default:
            return std::to_string(in.ConsumeIntegral<int32_t>());
        }
    }

    // Up to three operators, repeats allowed: drawing "x 1" and "s 2" gives { x 1 s 2 }, drawing
    // none gives { }.
    std::string transformations() {
        // Some entries only break down when stacked: scaling by 1e20 twice gives 1e40, past the
        // float limit of about 3.4e38. A zero scale or zero matrix has no inverse.
        static const char* const operators[] = {"x 1",
                                                "y -1",
                                                "z 0.5",
                                                "rx 90",
                                                "ry 45.5",
                                                "rz -30",
                                                "s 0.5",
                                                "s 2",
                                                "s 1 2 3",
                                                "s 0",
                                                "s 1e20",
                                                "s 3e38",
                                                "fx",
                                                "fy",
                                                "fz",
                                                "hue 30",
                                                "h 3e38",
                                                "sat 0.5",
                                                "b 1.5",
                                                "a 0.5",
                                                "alpha -1",
                                                "color red",
                                                "c #ff0",
                                                "color random",
                                                "matrix 1 0 0 0 1 0 0 0 1",
                                                "x 1e38",
                                                "x -1e-45",
                                                "z 1/3",
                                                "matrix 0 0 0 0 0 0 0 0 0"};
        std::string list = "{ ";
        for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n)
            list += std::string(pick(operators)) + ' ';
        return list + '}';
    }

    // Marks the rule as called while handing out its name, so that generate() can give it a body
    // at the end. Code that spells out such a name itself, as recursion() does, must set the bit
    // too.
    std::string callable() {
        const int k = in.ConsumeIntegralInRange(0, callableRules - 1);
        called[size_t(k)] = true;
        return "r" + std::to_string(k);
    }

    std::string name() {
        static const char* const primitives[] = {"box", "sphere", "grid",         "line",
                                                 "dot", "mesh",   "undefinedrule"};
        return in.ConsumeBool() ? callable() : pick(primitives);
    }

    // `count * { ... }` many times in one action, with one count and list for all loops or
    // a new one for each.
    void loopChain() {
        const int loops = repeats(30000);
        const bool sameCount = in.ConsumeBool();
        const bool sameList = in.ConsumeBool();
        // Drawn before the loop, so that a shared count and list cost the input no further choices
        // and a few bytes can give a long chain. With both shared, count 2, list { x 1 } and three
        // loops, the text is 2 * { x 1 } three times, then one name.
        const std::string firstCount = count();
        const std::string firstList = transformations();
        for (int i = 0; i < loops && !full(); ++i) {
            const std::string loopCount = i == 0 || sameCount ? firstCount : count();
            const std::string list = i == 0 || sameList ? firstList : transformations();
            out += join({loopCount, " * ", list, " "});
        }
        out += name() + '\n';
    }

    // Each modifier brings its own leading space, so the text, which may be empty, can directly
    // follow a rule name. Two may contradict each other.
    std::string modifiers() {
        std::string text;
        for (int n = in.ConsumeIntegralInRange(0, 2); n > 0; --n) {
            switch (in.ConsumeIntegralInRange(0, 2)) {
            case 0:
                text += " md " + count();
                break;
            case 1:
                text += join({" md ", count(), " > ", name()});
                break;
            default:
                text += " w " + std::string(in.ConsumeBool() ? "0.5" : count());
                break;
            }
        }
        return text;
    }

    void rule() {
        const int k = in.ConsumeIntegralInRange(0, callableRules - 1);
        defined[size_t(k)] = true;
        out += "rule r" + std::to_string(k) + modifiers() + " {\n";
        for (int n = in.ConsumeIntegralInRange(0, 4); n > 0 && !full(); --n) {
            switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0:
                loopChain();
                break;
            case 1:
                setCommand();
                break;
            default:
                out += join({transformations(), " ", name(), "\n"});
                break;
            }
        }
        // Outside the loop's full() test, so that a body cut short by the size limit is still
        // closed.
        out += "}\n";
    }

    // c0 retires to c1, c1 to c2, ...; the last one to a primitive or back to c0.
    void retirementChain() {
        // With two rules and a shared depth of 10, the first chain calls c0_0, retires c0_0 to
        // c0_1 and c0_1 to c0_2 at md 10, then ends in c0_2 at md 1. Each body in the loop also
        // calls the rule it retires to.
        const int rules = repeats(5000);
        const bool sameDepth = in.ConsumeBool();
        const std::string depth = count();
        const std::string prefix = "c" + std::to_string(chains++) + "_";
        out += prefix + "0\n";
        for (int i = 0; i < rules && !full(); ++i) {
            const std::string next = prefix + std::to_string(i + 1);
            out += join({"rule ", prefix, std::to_string(i), " md ", sameDepth ? depth : count(),
                         " > ", next, " { ", transformations(), " ", next, " }\n"});
        }
        out += "rule " + prefix + std::to_string(rules) + " md 1 > " +
               (in.ConsumeBool() ? prefix + "0" : std::string("box")) + " { sphere }\n";
    }

    // Only the first case closes what it opens: depth 2 gives { { x 1 } } box. After the others,
    // later statements land inside the open braces.
    void deepBraces() {
        const int depth = repeats(200000);
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            repeat("{ ", depth);
            out += "x 1 ";
            repeat("} ", depth);
            out += "box\n";
            break;
        case 1:
            repeat("{ ", depth);
            break;
        case 2:
            repeat("rule r0 { ", depth);
            break;
        default:
            repeat("1 * { ", depth);
            break;
        }
    }

    // Key and value are drawn independently, so a key can get a value of another kind, as in set
    // maxdepth randomhue.
    void setCommand() {
        static const char* const keys[] = {
            "maxobjects", "maxdepth", "md",    "seed",      "background",       "translation",
            "rotation",   "pivot",    "scale", "colorpool", "raytracer::light", "unknown"};
        static const char* const values[] = {
            "#fff",          "[0 0 -20]",           "[1 2", "randomhue", "randomrgb", "greyscale",
            "list:red,#00f", "[1 0 0 0 1 0 0 0 1]", "2",    "#END#"};
        out += join({"set ", pick(keys), " ", in.ConsumeBool() ? count() : pick(values), "\n"});
    }

    // Many names, each defined twice: the second definition of each is merged into the first.
    void namesDefinedTwice() {
        const int names = repeats(20000);
        const std::string prefix = "n" + std::to_string(chains++) + "_";
        out += prefix + "0\n";
        // With the round as outer loop, all first definitions precede the second ones: two names
        // give n0_0, n0_1, n0_0, n0_1, so the two definitions of a name lie far apart in a long
        // run.
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < names && !full(); ++i)
                out += "rule " + prefix + std::to_string(i) +
                       (round ? " w 2 { sphere }\n" : " { box }\n");
    }

    // The rule is its own loop's target. When modifiers() draws nothing, it carries no depth limit
    // of its own.
    void recursion() {
        const int k = in.ConsumeIntegralInRange(0, callableRules - 1);
        const std::string self = "r" + std::to_string(k);
        defined[size_t(k)] = true;
        called[size_t(k)] = true;
        // A braced list is evaluated from left to right, which the operands of a chain of + need
        // not be. The five draws here thus keep a fixed order, and the same input gives the same
        // script wherever it is built.
        out += join({self, "\nrule ", self, modifiers(), " { ", count(), " * ", transformations(),
                     " ", self, " ", transformations(), " ", name(), " }\n"});
    }

    // Bit k stands for rule rk; generate() appends a body where `called` is set and `defined` is
    // not.
    std::bitset<callableRules> called;
    std::bitset<callableRules> defined;
    // Shared by retirementChain() and namesDefinedTwice(). Each takes a new number per call, so
    // the rules of two calls do not merge by sharing names.
    int chains = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceLogging();
    FuzzedDataProvider choices(data, size);
    const std::string script = ScriptShapes(choices).generate();
    dumpGenerated(script);
    // The bytes are read as UTF-8, so stray ones that are not valid UTF-8 reach the parser as
    // replacement characters.
    FuzzPipeline::exportScript(QString::fromStdString(script));
    return 0;
}
