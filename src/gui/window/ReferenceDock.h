#pragma once
// ReferenceDock: the language reference as a pane beside the editor, with a search field.
// Typing searches as one types; Enter finds the next place, Shift+Enter the one before, and
// the search wraps around the page. The page is read when the pane is first shown.

#include <QDockWidget>

class QLineEdit;
class QTextBrowser;

namespace Tesserin::Gui {

class ReferenceDock : public QDockWidget {
    Q_OBJECT

public:
    // `page` is the reference's HTML file.
    ReferenceDock(const QString& page, QWidget* parent);

    QLineEdit* searchField() const { return search; }
    QTextBrowser* browser() const { return pageView; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Looks for the field's text from the selection on; false when it is nowhere.
    bool find(bool backwards, bool fromSelectionStart);
    void showFound(bool found);

    QString page;
    QLineEdit* search;
    QTextBrowser* pageView;
};

} // namespace Tesserin::Gui
