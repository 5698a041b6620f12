// The highlighter on a bare document: each line's colouring is read back as a mask with one
// letter per character (k keyword, p primitive, b bracket, c comment, e error, . plain).

#include "gui/editor/VornicHighlighter.h"

#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

using Tesserin::Gui::VornicHighlighter;

namespace {

QChar classify(const QTextCharFormat& format) {
    if (format.background().style() != Qt::NoBrush && format.background().color() == Qt::yellow)
        return u'e';
    if (format.foreground().style() == Qt::NoBrush)
        return u'.';
    const QColor colour = format.foreground().color();
    if (colour == Qt::darkMagenta)
        return format.fontWeight() == QFont::Bold ? u'k' : u'?';
    if (colour == Qt::darkYellow)
        return format.fontWeight() == QFont::Bold ? u'p' : u'?';
    if (colour == Qt::blue)
        return format.fontWeight() == QFont::Bold ? u'b' : u'?';
    if (colour == Qt::darkGreen)
        return u'c';
    return u'?';
}

QString mask(const QTextBlock& block) {
    QString result(block.length() - 1, u'.');
    const auto ranges = block.layout()->formats();
    for (const QTextLayout::FormatRange& range : ranges)
        for (int i = range.start; i < range.start + range.length && i < result.size(); ++i)
            result[i] = classify(range.format);
    return result;
}

// A document reports its changes only once it has a layout, as an editor's document has; and
// Qt highlights a freshly attached document from the event loop. After that every change is
// highlighted at once, as it is while the user types.
VornicHighlighter* attachHighlighter(QTextDocument& document) {
    document.documentLayout();
    auto* highlighter = new VornicHighlighter(&document);
    QCoreApplication::processEvents();
    return highlighter;
}

QStringList masks(const QTextDocument& document) {
    QStringList result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        result << mask(block);
    return result;
}

} // namespace

class TestHighlighter : public QObject {
    Q_OBJECT
private slots:
    void lines_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("rule header") << "rule R1 {" << QStringList{"kkkk....b"};
        QTest::newRow("case-sensitive, no colour word")
            << "Rule BOX color c" << QStringList{"................"};
        QTest::newRow("primitive with class") << "box::shiny" << QStringList{"pppppppppp"};
        QTest::newRow("class with letters beyond ASCII")
            << QString::fromUtf8("grid::größe") << QStringList{"ppppppppppp"};
        QTest::newRow("every primitive")
            << "sphere dot line grid" << QStringList{"pppppppppppppppppppp"};
        QTest::newRow("no mesh, no cylinder") << "mesh cylinder" << QStringList{"............."};
        QTest::newRow("keywords") << "set maxdepth 10 weight md w"
                                  << QStringList{"kkkkkkkkkkkk...kkkkkkkkkkkk"};
        QTest::newRow("word after a separator takes it") << "a {b}" << QStringList{"k.kkb"};
        QTest::newRow("brace before keyword") << "{x" << QStringList{"kk"};
        QTest::newRow("numbers and rule names plain")
            << "3 * { x 2 } R" << QStringList{"....bkk...b.."};
        QTest::newRow("line comment") << "x 1 // move" << QStringList{"k...ccccccc"};
        QTest::newRow("slashes at end") << "box //" << QStringList{"ppp..."};
        QTest::newRow("one character after slashes") << "box //a" << QStringList{"ppp...."};
        QTest::newRow("two characters after slashes") << "box //ab" << QStringList{"ppp.cccc"};
        QTest::newRow("block comment on one line")
            << "box /* c */ sphere\nx\ny */ z\nbox"
            << QStringList{"ppp.cccccccccccccc", "c", "ccc.kk", "ppp"};
        QTest::newRow("block comment over lines")
            << "/* a\nb c\nx */ box\ny" << QStringList{"cccc", "ccc", "ccc.pppp", "k"};
        QTest::newRow("comment closed, line goes on") << "/*\n*/ x" << QStringList{"cc", "c.kk"};
    }
    void lines() {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        QTextDocument document;
        attachHighlighter(document);
        document.setPlainText(script);
        QCOMPARE(masks(document), expected);
    }

    // The render command marks a line with state 2 and has it highlighted again: it is painted
    // once, returns to -1, and the next highlighting shows it normally.
    void errorMarkPaintedOnce_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<QStringList>("cleared");
        QTest::newRow("middle line")
            << "box\nrule r {\nx" << 5 << QStringList{"ppp", "eeeeeeee", "k"}
            << QStringList{"ppp", "kkkk...b", "k"};
        QTest::newRow("first character") << "x {" << 0 << QStringList{"eee"} << QStringList{"k.b"};
        QTest::newRow("inside a block comment")
            << "/* a\nb\n*/ x" << 5 << QStringList{"cccc", "e", "c.kk"}
            << QStringList{"cccc", "c", "c.kk"};
    }
    void errorMarkPaintedOnce() {
        QFETCH(QString, script);
        QFETCH(int, position);
        QFETCH(QStringList, marked);
        QFETCH(QStringList, cleared);
        QTextDocument document;
        VornicHighlighter* highlighter = attachHighlighter(document);
        document.setPlainText(script);
        document.findBlock(position).setUserState(VornicHighlighter::ErrorMarkState);
        highlighter->rehighlightBlock(document.findBlock(position));
        QCOMPARE(masks(document), marked);
        QCOMPARE(document.findBlock(position).userState(), -1);

        highlighter->rehighlightBlock(document.findBlock(position));
        QCOMPARE(masks(document), cleared);
    }

    // Deleting the opener returns the lines below to ordinary highlighting.
    void removedOpenerEndsComment() {
        QTextDocument document;
        attachHighlighter(document);
        document.setPlainText("/* a\nbox\nsphere");
        QCOMPARE(masks(document), (QStringList{"cccc", "ccc", "cccccc"}));
        QTextCursor cursor(&document);
        cursor.setPosition(0);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        QCOMPARE(masks(document), (QStringList{"k", "ppp", "pppppp"}));
        QCOMPARE(document.lastBlock().userState(), 0);
    }

    // Typing an opener above colours the following lines, closing it restores them.
    void typedOpenerAndCloser() {
        QTextDocument document;
        attachHighlighter(document);
        document.setPlainText("box\nsphere\ndot");
        QTextCursor cursor(&document);
        cursor.setPosition(0);
        cursor.insertText("/*");
        QCOMPARE(masks(document), (QStringList{"ccccc", "cccccc", "ccc"}));
        cursor.setPosition(document.findBlockByNumber(1).position() + 6);
        cursor.insertText("*/");
        QCOMPARE(masks(document), (QStringList{"ccccc", "ccccccc.", "ppp"}));
    }
};

// Text layout needs fonts, hence a GUI application; no widget or window is created.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TestHighlighter test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_highlighter.moc"
