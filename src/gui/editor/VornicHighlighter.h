#pragma once
// VornicHighlighter: colours one script editor line by line (keywords, primitives, braces,
// comments) and paints the line that the render command marked with a parse error.

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;
class QTextEdit;

namespace Tesserin::Gui {

class VornicHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    // Block state set from outside on the line of a parse error; painted once, then -1.
    static constexpr int ErrorMarkState = 2;

    // Installs itself on the editor's document; the editor owns it.
    explicit VornicHighlighter(QTextEdit* editor);
    // For a bare document (tests, headless use); the document owns it.
    explicit VornicHighlighter(QTextDocument* document);
    ~VornicHighlighter() override;

    // Colours for a dark background (lighter tones of the same hues), or the ordinary ones;
    // the document is highlighted again when they change.
    void setDarkColours(bool dark);

protected:
    void highlightBlock(const QString& text) override;

private:
    void setUpFormats();

    bool dark = false;

    QTextCharFormat keywordFormat;
    QTextCharFormat bracketFormat;
    QTextCharFormat primitiveFormat;
    QTextCharFormat commentFormat;
    QTextCharFormat errorFormat;
};

} // namespace Tesserin::Gui
