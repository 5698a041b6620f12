/*
 * Puts a search field above a text browser in a dock and runs the searches. An edit or Enter in
 * the field goes through find(), and showFound() turns the result into the field's colour. The
 * browser's text cursor carries the last match from one search to the next. The page is loaded on
 * showing, not in the constructor.
 */
#include "ReferenceDock.h"

#include "base/logging/Logging.h"

#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace Tesserin::Gui {

ReferenceDock::ReferenceDock(const QString& page, QWidget* parent)
    : QDockWidget(parent), page(page) {
    setObjectName("referenceDock");
    setWindowTitle(tr("Vornic Reference"));
    auto* contents = new QWidget(this);
    auto* layout = new QVBoxLayout(contents);
    layout->setContentsMargins(0, 0, 0, 0);
    search = new QLineEdit(contents);
    search->setObjectName("referenceSearch");
    search->setPlaceholderText(tr("Search the reference"));
    search->setClearButtonEnabled(true);
    pageView = new QTextBrowser(contents);
    pageView->setObjectName("referencePane");
    pageView->setOpenExternalLinks(true);
    layout->addWidget(search);
    layout->addWidget(pageView);
    setWidget(contents);

    // While typing, the match may stay where it is as it grows.
    connect(search, &QLineEdit::textEdited, this, [this] { showFound(find(false, true)); });
    connect(search, &QLineEdit::returnPressed, this, [this] {
        const bool backwards = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        showFound(find(backwards, false));
    });
}

void ReferenceDock::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    // The source stays empty until a load, so a missing file is looked for, and logged, again at
    // the next show.
    if (!pageView->source().isEmpty())
        return;
    if (!QFile::exists(page)) {
        Base::Logging::logWarning(tr("Could not open reference.html..."));
        return;
    }
    pageView->setSource(QUrl::fromLocalFile(page));
}

bool ReferenceDock::find(bool backwards, bool fromSelectionStart) {
    const QString text = search->text();
    // An empty field counts as found, which clears the colour.
    if (text.isEmpty())
        return true;
    QTextCursor cursor = pageView->textCursor();
    // With "a" matched at 10 to 11, typing "ab" searches from 10 again and can match there; from
    // the selection's end it would skip that place.
    if (fromSelectionStart) {
        cursor.setPosition(cursor.selectionStart());
        pageView->setTextCursor(cursor);
    }
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (pageView->find(text, flags))
        return true;
    // Round the end of the page to the other side.
    cursor.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    // textCursor() gave a copy, so the move counts only once set. If the second search fails too,
    // the cursor stays at that end of the page.
    pageView->setTextCursor(cursor);
    return pageView->find(text, flags);
}

void ReferenceDock::showFound(bool found) {
    // A text that is nowhere on the page colours the field.
    search->setStyleSheet(found ? QString() : QStringLiteral("background: #ffd6d6;"));
}

} // namespace Tesserin::Gui
