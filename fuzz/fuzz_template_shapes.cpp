// Grows render templates from the fuzzer's choices and fills them: namespace prefixes,
// declared and undeclared, on elements and attributes; deep nesting, also under a prefixed
// element; document type declarations with entities and default attributes; character
// references, CDATA, comments and stray bytes; sizes around the template size limit.

#include "ShapeGenerator.h"
#include "TemplateHarness.h"

#include <cstdint>

namespace {

// A little past the renderer's own limit, so that both sides of it are tried.
constexpr size_t maxTemplateBytes = (1 << 20) + 4096;

// Text is only ever appended, in document order, and nothing checks that the result is
// well-formed. One object makes one template.
class TemplateShapes : ShapeGenerator {
public:
    explicit TemplateShapes(FuzzedDataProvider& choices)
        : ShapeGenerator(choices, maxTemplateBytes) {}

    std::string generate() {
        prolog();
        // Drawn once and kept, because another call to elementName() could pick a different prefix
        // and the root's end tag would no longer match.
        const std::string root = elementName("template");
        out += '<' + root + namespaceDeclarations() + '>';
        while (moreChoices()) {
            switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0:
            case 1:
                substitution();
                break;
            case 2:
                deepNesting();
                break;
            case 3:
                out += pick(asides);
                break;
            case 4: {
                // An element under an undeclared prefix, holding a substitution.
                const std::string outer = std::string(pick(prefixes)) + "y";
                out += '<' + outer + '>';
                substitution();
                out += "</" + outer + '>';
                break;
            }
            default:
                out += in.ConsumeRandomLengthString(32);
                break;
            }
        }
        // Once the input is used up, ConsumeBool() returns false. Without the second test, a
        // template that spent all its choices would always be left unclosed; with it, only one
        // that still has bytes left can stay open.
        if (in.ConsumeBool() || in.remaining_bytes() == 0)
            out += "</" + root + ">\n";
        return out;
    }

private:
    // The empty prefix fills two of the eight places, so that plain names come up more often than
    // any one prefix.
    static constexpr const char* prefixes[] = {"", "", "x:", "y:", "xmlns:", "xml:", ":", "a:b:"};
    // What `&e;` does depends on the document type that prolog() drew, since only some declare it;
    // none declares `&undefined;`. Inside CDATA, the angle brackets are plain text and open no
    // element.
    static constexpr const char* asides[] = {"<!-- a comment -->",
                                             "<?pi data?>",
                                             "<![CDATA[{matrix} <x:y>]]>",
                                             "&amp;&lt;&#x41;&#65;",
                                             "&e;",
                                             "&undefined;",
                                             "\n  ",
                                             "&#0;"};

    std::string elementName(const char* local) { return std::string(pick(prefixes)) + local; }

    // Each non-empty choice starts with a space, so it can directly follow a tag name or an
    // attribute. Some break XML's rules on purpose of variety: the same prefix declared twice, or
    // `xml` bound to another name.
    std::string namespaceDeclarations() {
        static const char* const declarations[] = {"",
                                                   " xmlns:x=\"urn:x\"",
                                                   " xmlns=\"urn:default\"",
                                                   " xmlns:x=\"urn:x\" xmlns:x=\"urn:again\"",
                                                   " xmlns:x=\"\"",
                                                   " xmlns:xml=\"urn:not-xml\""};
        return pick(declarations);
    }

    void prolog() {
        static const char* const declarations[] = {
            "", "<?xml version=\"1.0\"?>\n", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
            "<?xml version=\"1.1\" encoding=\"ISO-8859-1\"?>\n", "\xEF\xBB\xBF"};
        // These change what later pieces mean. With the first entity, a body of `&e;` turns into
        // {matrix}; with the first attribute list, a substitution without a name gets "box". The
        // parameter entity declares `e` only once `%p;` is expanded.
        static const char* const doctypes[] = {
            "",
            "<!DOCTYPE template>\n",
            "<!DOCTYPE template [<!ENTITY e \"{matrix}\">]>\n",
            "<!DOCTYPE template [<!ATTLIST substitution name CDATA \"box\">]>\n",
            "<!DOCTYPE template [<!ATTLIST template xmlns:x CDATA \"urn:x\">]>\n",
            "<!DOCTYPE template SYSTEM \"missing.dtd\">\n",
            "<!DOCTYPE template [<!ENTITY % p \"<!ENTITY e 'p'>\"> %p;]>\n",
            ("<!DOCTYPE template [<!ENTITY a \"&b;&b;&b;\"><!ENTITY b \"&c;&c;&c;\">"
             "<!ENTITY c \"ccccccccc\">]>\n")};
        out += pick(declarations);
        out += pick(doctypes);
    }

    void substitution() {
        static const char* const names[] = {"begin", "end", "box",  "sphere", "grid",
                                            "line",  "dot", "mesh", "",       "box::a"};
        static const char* const bodies[] = {"{matrix} {r} {g} {b} {alpha} {uid}",
                                             "{cx} {cy} {cz} {rad}",
                                             "{x1} {y1} {z2}",
                                             "{x} {y} {z}",
                                             "{oneminusalpha}",
                                             "{unknown}",
                                             "{",
                                             "}",
                                             "&e;",
                                             "plain"};
        const std::string tag = elementName("substitution");
        out += '<' + tag;
        // The attribute draws a prefix of its own, so it may be in a different namespace from its
        // element, or in none.
        if (in.ConsumeBool())
            out += join({" ", pick(prefixes), "name=\"", pick(names), "\""});
        if (in.ConsumeBool())
            out += join({" ", pick(prefixes), "type=\"", in.ConsumeBool() ? "a" : "", "\""});
        out += namespaceDeclarations() + '>';
        for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n)
            out += in.ConsumeBool() ? pick(bodies) : pick(asides);
        // Half the time the end tag repeats the start tag. Otherwise it draws a new prefix:
        // x:substitution closed as y:substitution is not well-formed, though the same prefix may
        // also come up again.
        out += "</" + (in.ConsumeBool() ? tag : elementName("substitution")) + '>';
    }

    // Elements nested `depth` deep, closed or left open, with or without a prefix.
    void deepNesting() {
        const int depth = repeats(160000);
        const std::string name = elementName("a");
        const bool closed = in.ConsumeBool();
        // Without a prefix a level takes three bytes to open and four to close, so 160000 closed
        // levels come to 1120000 bytes, more than maxTemplateBytes.
        repeat('<' + name + '>', depth);
        // Written between the start and end tags, so it sits in the innermost element.
        if (in.ConsumeBool())
            substitution();
        if (closed)
            repeat("</" + name + '>', depth);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceLogging();
    FuzzedDataProvider choices(data, size);
    const std::string xml = TemplateShapes(choices).generate();
    dumpGenerated(xml);
    // The size is passed along because random strings may hold zero bytes, at which a C string
    // would end.
    FuzzTemplate::fillTemplate(xml.data(), xml.size());
    return 0;
}
