#include "VornicHighlighter.h"

#include <QBrush>
#include <QFont>
#include <QRegularExpression>
#include <QTextEdit>

namespace Tesserin::Gui {

namespace {

// Block states carried from line to line.
constexpr int OrdinaryState = 0;
constexpr int OpenCommentState = 1;

// Shared by every highlighter; a word is coloured only when it matches as a whole.
const QRegularExpression& keywordPattern() {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        "(set|rule|a|alpha|matrix|h|hue|sat|b|brightness|v|x|y|z|rx|ry|rz|s|fx|fy|fz|maxdepth|"
        "weight|md|w)"));
    return pattern;
}

const QRegularExpression& primitivePattern() {
    // A class name may hold any letters: \w means that in Qt's regular expressions of old.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(
            "(sphere(::\\w+)?|box(::\\w+)?|dot(::\\w+)?|line(::\\w+)?|grid(::\\w+)?)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

bool isSeparator(QChar c) {
    return c == u'{' || c == u'}' || c == u' ' || c == u'\r' || c == u'\n';
}

} // namespace

VornicHighlighter::VornicHighlighter(QTextEdit* editor) : QSyntaxHighlighter(editor) {
    setUpFormats();
}

VornicHighlighter::VornicHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    setUpFormats();
}

VornicHighlighter::~VornicHighlighter() = default;

void VornicHighlighter::setUpFormats() {
    keywordFormat.setFontWeight(QFont::Bold);
    keywordFormat.setForeground(QBrush(dark ? QColor(215, 140, 215) : QColor(Qt::darkMagenta)));
    bracketFormat.setFontWeight(QFont::Bold);
    bracketFormat.setForeground(QBrush(dark ? QColor(110, 160, 255) : QColor(Qt::blue)));
    primitiveFormat.setFontWeight(QFont::Bold);
    primitiveFormat.setForeground(QBrush(dark ? QColor(225, 205, 110) : QColor(Qt::darkYellow)));
    commentFormat.setForeground(QBrush(dark ? QColor(110, 175, 100) : QColor(Qt::darkGreen)));
    // Dark text stays readable on the yellow of the mark.
    errorFormat.setBackground(QBrush(Qt::yellow));
    if (dark)
        errorFormat.setForeground(QBrush(Qt::black));
    else
        errorFormat.clearForeground();
}

void VornicHighlighter::setDarkColours(bool on) {
    if (on == dark)
        return;
    dark = on;
    setUpFormats();
    rehighlight();
}

void VornicHighlighter::highlightBlock(const QString& text) {
    const int n = int(text.length());

    // The error mark shows until the line is highlighted again.
    if (currentBlockState() == ErrorMarkState) {
        setFormat(0, n, errorFormat);
        setCurrentBlockState(-1);
        return;
    }

    const bool closesComment = text.contains(QLatin1String("*/"));
    // A line left in the comment state by an earlier pass whose opener has gone.
    if (previousBlockState() != OpenCommentState && currentBlockState() == OpenCommentState &&
        !closesComment)
        setCurrentBlockState(OrdinaryState);
    if (previousBlockState() == OpenCommentState && !closesComment) {
        setFormat(0, n, commentFormat);
        setCurrentBlockState(OpenCommentState);
        return;
    }

    QString word;
    int wordStart = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            const QChar first = text.at(i - 1);
            const QChar second = text.at(i);
            if (first == u'/' && second == u'*') {
                setFormat(i - 1, n - (i - 1), commentFormat);
                setCurrentBlockState(OpenCommentState);
                return;
            }
            if (first == u'*' && second == u'/') {
                setFormat(0, i, commentFormat);
                if (currentBlockState() != OrdinaryState)
                    setCurrentBlockState(OrdinaryState);
                continue;
            }
            // "//" counts only with at least two characters after it.
            if (first == u'/' && second == u'/' && i < n - 2) {
                setFormat(i - 1, n - (i - 1), commentFormat);
                return;
            }
        }

        const QChar c = text.at(i);
        const bool last = i == n - 1;
        if (!isSeparator(c)) {
            word.append(c);
            if (!last)
                continue;
        }

        // The range starts at the separator before the word, so «{x» takes the keyword colour.
        const int length = i - wordStart + (last ? 1 : 0);
        if (keywordPattern().match(word).hasMatch())
            setFormat(wordStart, length, keywordFormat);
        if (primitivePattern().match(word).hasMatch())
            setFormat(wordStart, length, primitiveFormat);
        if (c == u'{' || c == u'}')
            setFormat(i, 1, bracketFormat);
        wordStart = i;
        word.clear();
    }
}

} // namespace Tesserin::Gui
