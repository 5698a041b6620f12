/*
 * Checks how a RuleCollection takes in rules and how the names in a script become pointers to
 * them. The first tests build a collection by hand and call addRule, which appends, merges or
 * throws. The later ones go through parseScript, which returns a collection with its references
 * already bound, or throws an Exception with a message, a position and a hint. Built-in rules are
 * identified by their index in the initial list, so these tests depend on its order.
 */
#include "base/exceptions/Exception.h"
#include "engine/rules/AmbiguousRule.h"

#include "ModelFixture.h"

#include <QTest>

using namespace Tesserin::Engine;
using Tesserin::Base::Exceptions::Exception;

namespace {

// Keeps the collection's order, so comparing two results checks positions as well as content.
QStringList names(const RuleCollection& rules) {
    QStringList list;
    for (const Rule* r : rules.rules())
        list.append(r->name());
    return list;
}

// The seven primitives come first, then the top-level rule. Tests below rely on box at index 0 and
// sphere at index 1, and use the size, 8, as the base for counting added rules.
const QStringList initialNames{"box",  "sphere", "cylinder", "mesh",
                               "line", "dot",    "grid",     "TopLevelRule"};

// The recorder must exist before logSummary runs. A new one for each call keeps lines logged
// earlier, such as those from parsing, out of the result.
QStringList summary(const RuleCollection& rules) {
    LogRecorder log;
    rules.logSummary();
    return log.lines;
}

std::unique_ptr<CustomRule> customRule(const QString& name) {
    return std::make_unique<CustomRule>(name);
}

// Gives the first match or null. A caller that uses the result unchecked must know that the name
// is in its script.
Rule* find(const RuleCollection& rules, const QString& name) {
    for (Rule* r : rules.rules()) {
        if (r->name() == name)
            return r;
    }
    return nullptr;
}

} // namespace

class TestRuleCollection : public QObject {
    Q_OBJECT
private slots:
    void freshCollection() {
        RuleCollection rules;
        QCOMPARE(names(rules), initialNames);
        QCOMPARE(rules.topLevelRule(), rules.rules().last());
        QCOMPARE(rules.topLevelRule()->name(), QStringLiteral("TopLevelRule"));
        // The top-level rule counts as a custom user rule, which is why a collection with nothing
        // added reports 1.
        QCOMPARE(summary(rules),
                 QStringList({"Loaded 1 user rules: 1 Custom Rules, 0 Ambiguous Rules",
                              "Loaded 7 built-in rules."}));
    }

    // A second definition moves both into an ambiguous rule at the end, in script order;
    // a third joins it.
    void sameNameMerges() {
        RuleCollection rules;
        auto r1 = customRule(QStringLiteral("r"));
        auto r2 = customRule(QStringLiteral("r"));
        auto r3 = customRule(QStringLiteral("r"));
        // The plain pointers are taken before the moves, which leave r1, r2 and r3 null. They stay
        // usable afterwards because merging keeps the same rule objects.
        const QList<CustomRule*> definitions{r1.get(), r2.get(), r3.get()};
        rules.addRule(std::move(r1));
        rules.addRule(customRule(QStringLiteral("s")));
        rules.addRule(std::move(r2));
        // The name r was added before s but is listed after it: the merge takes the first
        // definition out of its place and appends the ambiguous rule.
        QCOMPARE(names(rules), initialNames + QStringList({"s", "r"}));
        auto* ambiguous = dynamic_cast<AmbiguousRule*>(rules.rules().last());
        QVERIFY(ambiguous);
        QCOMPARE(ambiguous->definitions(), definitions.mid(0, 2));
        rules.addRule(std::move(r3));
        // The third definition adds no entry: 8 initial rules, s and the one ambiguous r make 10.
        QCOMPARE(rules.rules().size(), initialNames.size() + 2);
        QCOMPARE(ambiguous->definitions(), definitions);
        // The two custom rules are the top-level rule and s. The three definitions inside the
        // ambiguous rule are not counted separately.
        QCOMPARE(summary(rules),
                 QStringList({"Loaded 3 user rules: 2 Custom Rules, 1 Ambiguous Rules",
                              "Loaded 7 built-in rules."}));
    }

    // A refused rule is deleted and the collection stays as it was.
    void addRuleRefusals_data() {
        QTest::addColumn<QString>("existing"); // a custom rule added first, or empty
        QTest::addColumn<QString>("kind");     // what is added then
        QTest::addColumn<QString>("message");
        QTest::newRow("custom rule named like a primitive")
            << ""
            << "custom box"
            << "A primitive rule already exists with the name: 'box'. New definitions can not "
               "merged.";
        QTest::newRow("primitive onto a primitive")
            << ""
            << "primitive"
            << "A primitive rule already exists with the name: 'sphere'. New definitions can not "
               "merged.";
        // The ambiguous rule is created under the name of the existing custom rule, so the two
        // clash.
        QTest::newRow("ambiguous onto a custom rule")
            << "sphere2"
            << "ambiguous"
            << "Trying to add non-custom rule to ambiguous rule: 'sphere2'. ";
        QTest::newRow("custom onto an unknown kind of rule")
            << ""
            << "unknown then custom"
            << "Trying to add non-custom rule to ambiguous rule: 'odd'. ";
    }
    // The kind text selects the branch that builds the rule, and a text matching none of the first
    // three ends in the last branch. New rows need a branch of their own.
    void addRuleRefusals() {
        QFETCH(QString, existing);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        RuleCollection rules;
        if (!existing.isEmpty())
            rules.addRule(customRule(existing));
        std::unique_ptr<Rule> added;
        if (kind == QLatin1String("custom box")) {
            added = customRule(QStringLiteral("box"));
        } else if (kind == QLatin1String("primitive")) {
            added = std::make_unique<PrimitiveRule>(PrimitiveType::Sphere);
        } else if (kind == QLatin1String("ambiguous")) {
            added = std::make_unique<AmbiguousRule>(existing);
        } else {
            // A rule of a class of its own, then a custom rule of the same name.
            struct OddRule : Rule {
                // Neither primitive, custom nor ambiguous, so a custom rule of the same name has
                // nothing it can merge with.
                OddRule() : Rule(QStringLiteral("odd")) {}
                void apply(Builder&) override {}
            };
            // Stays outside the try block because this first addition has to succeed; only the
            // second one is expected to throw.
            rules.addRule(std::make_unique<OddRule>());
            added = customRule(QStringLiteral("odd"));
        }
        // Taken after the setup additions, so the final comparison covers the refused rule alone.
        // In the last row the list already contains odd.
        const QStringList before = names(rules);
        try {
            rules.addRule(std::move(added));
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(names(rules), before);
    }

    void resolveErrors_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown name") << "foo"
                                      << "Unable to resolve rule: foo";
        // The name after > is looked up like a called rule, even though the body of r resolves.
        QTest::newRow("unknown retirement rule") << "rule r md 3 > stop { box }"
                                                 << "Unable to resolve rule: stop";
        QTest::newRow("unknown base") << "cone::x"
                                      << "Unable to resolve base rule name: cone for "
                                         "rule cone::x";
        // Nothing stands before the ::, so the base name is empty and the message has two spaces
        // in a row.
        QTest::newRow("empty base") << "::x"
                                    << "Unable to resolve base rule name:  for rule ::x";
        // A second :: gives the plain message for an unknown rule, not the one about a base name,
        // although box exists.
        QTest::newRow("class of a class") << "box::a::b"
                                          << "Unable to resolve rule: box::a::b";
        QTest::newRow("class of a custom rule")
            << "rule r1 { box } r1::x"
            << "Only primitive rules (box, sphere, ...) may have a class specifier: r1::x is "
               "invalid";
        // The unknown name is in the second definition, so this row fails if only the first one is
        // resolved.
        QTest::newRow("inside an ambiguous rule") << "rule r { box } rule r { nothing }"
                                                  << "Unable to resolve rule: nothing";
    }
    void resolveErrors() {
        QFETCH(QString, script);
        QFETCH(QString, message);
        try {
            parseScript(script);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), message);
        }
    }

    // Resolution errors point at the name, with a hint where one helps.
    void resolveErrorsCarryPositionAndHint_data() {
        QTest::addColumn<QString>("script");
        // Zero-based offset into the whole script, line breaks included. In the first row "rule
        // tree { box }" fills 0 to 16, the line break is 17, "box " takes 18 to 21, and tre starts
        // at 22.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("hint");
        QTest::newRow("close to a rule")
            << "rule tree { box }\nbox tre" << 22 << "did you mean 'tree'?";
        QTest::newRow("close to a primitive") << "{ x 1 } sphree" << 8 << "did you mean 'sphere'?";
        // treeee is one letter away from treee and two away from tree, so both are near but the
        // first must win.
        QTest::newRow("closest wins")
            << "rule tree { }\nrule treee { }\ntreeee" << 29 << "did you mean 'treee'?";
        QTest::newRow("nothing close") << "rule tree { }\nforest" << 14 << "";
        QTest::newRow("too short to guess") << "rule r { }\nq" << 11 << "";
        QTest::newRow("retirement rule")
            << "rule ra md 1 > rb { }\nra" << 15 << "did you mean 'ra'?";
        QTest::newRow("base of a class") << "3 * { } bx::shiny" << 8 << "did you mean 'box'?";
        // Without a space r* is read as one name, starting at 9, and the hint explains the spacing
        // instead of suggesting the rule r.
        QTest::newRow("glued operator") << "rule r { r* }\nr" << 9
                                        << "write '*' apart from its neighbours, as in "
                                           "'3 * { x 1 } box'";
        QTest::newRow("class of a custom rule") << "rule r1 { } r1::x" << 12 << "";
    }
    void resolveErrorsCarryPositionAndHint() {
        QFETCH(QString, script);
        try {
            parseScript(script);
            QFAIL("no exception");
        } catch (const Exception& e) {
            // QTEST compares with the current row's column of that name, so these two need no
            // QFETCH.
            QTEST(e.position(), "position");
            QTEST(e.hint(), "hint");
        }
    }

    void classVariantsAreMadeOncePerName() {
        // Must be created before parsing, since the variants are made and logged while the script
        // is parsed.
        LogRecorder log;
        auto rules = parseScript(QStringLiteral(
            "rule ra { sphere::glass } rule rb { sphere::glass box:: } ra rb sphere"));
        QCOMPARE(log.count(QStringLiteral("Created new class for rule: sphere::glass")), 1);
        QCOMPARE(log.count(QStringLiteral("Created new class for rule: box::")), 1);

        const QList<Rule*>& list = rules->rules();
        auto* ra = static_cast<CustomRule*>(find(*rules, QStringLiteral("ra")));
        auto* rb = static_cast<CustomRule*>(find(*rules, QStringLiteral("rb")));
        Rule* glass = ra->actions()[0].ruleReference()->rule;
        // Pointer equality: both calls share one variant, which matches the single log line above.
        QCOMPARE(rb->actions()[0].ruleReference()->rule, glass);
        auto* primitive = dynamic_cast<PrimitiveRule*>(glass);
        QVERIFY(primitive);
        QCOMPARE(primitive->type(), PrimitiveType::Sphere);
        QCOMPARE(primitive->classSpecifier(), QStringLiteral("glass"));
        // Variants stay out of rules(), so they change neither the names nor the number of listed
        // rules.
        QVERIFY(!list.contains(glass));
        // The plain primitive is untouched and still the target of a plain call.
        QCOMPARE(rules->topLevelRule()->actions()[2].ruleReference()->rule, list[1]);
        QCOMPARE(static_cast<PrimitiveRule*>(list[1])->classSpecifier(), QString());

        auto* emptyClass = dynamic_cast<PrimitiveRule*>(rb->actions()[1].ruleReference()->rule);
        // A bare box:: still gets a variant of its own, distinct from the plain box even though
        // its class specifier is empty.
        QVERIFY(emptyClass && emptyClass != list[0]);
        QCOMPARE(emptyClass->classSpecifier(), QString());
        QCOMPARE(names(*rules).size(), initialNames.size() + 2);
    }

    void everyReferenceIsBound() {
        auto rules = parseScript(QStringLiteral(
            "rule ra md 2 > stop { rb } rule ra { rb } rule rb { box } rule stop { } ra"));
        auto* ambiguous = dynamic_cast<AmbiguousRule*>(find(*rules, QStringLiteral("ra")));
        QVERIFY(ambiguous);
        Rule* rb = find(*rules, QStringLiteral("rb"));
        // Collects across both definitions in script order, with the retirement rule after the
        // actions of its definition.
        const QList<RuleReference*> references = ambiguous->ruleReferences();
        QCOMPARE(references.size(), 3); // rb, the retirement stop, rb
        QCOMPARE(references[0]->rule, rb);
        QCOMPARE(references[1]->referenceName(), QStringLiteral("stop"));
        QCOMPARE(references[1]->rule->name(), QStringLiteral("stop"));
        QCOMPARE(references[2]->rule, rb);
        // A call to a name with several definitions is bound to the ambiguous rule, not to one of
        // the definitions.
        QCOMPARE(rules->topLevelRule()->actions()[0].ruleReference()->rule, ambiguous);

        // The custom rules are the top-level rule, rb and stop; the two definitions of ra count as
        // one ambiguous rule.
        QCOMPARE(summary(*rules),
                 QStringList({"Loaded 4 user rules: 3 Custom Rules, 1 Ambiguous Rules",
                              "Loaded 7 built-in rules."}));
    }
};

QTEST_GUILESS_MAIN(TestRuleCollection)
#include "tst_rulecollection.moc"
