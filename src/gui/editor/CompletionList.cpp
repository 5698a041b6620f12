/*
 * Draws a completion popup whose entries carry a second, right-aligned text. The delegate reads
 * that text from the model under completionKindRole, both to paint it and to reserve its width;
 * useCompletionList puts the delegate on a new list view and hands the view to the completer.
 */
#include "CompletionList.h"

#include <QCompleter>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace Tesserin::Gui {

namespace {

class KindDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QString kind = index.data(completionKindRole).toString();
        if (kind.isEmpty())
            return;
        // The painter is shared with the entries drawn afterwards, so the pen is put back.
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                                 : option.palette.color(QPalette::PlaceholderText));
        painter->drawText(option.rect.adjusted(0, 0, -margin(option), 0),
                          Qt::AlignRight | Qt::AlignVCenter, kind);
        painter->restore();
    }

    // Wide enough for the word, a gap and the kind.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString kind = index.data(completionKindRole).toString();
        // With a space of 4 pixels a margin is 8: a kind 30 wide adds 54, of which paint leaves 8
        // free at the right edge.
        if (!kind.isEmpty())
            size.rwidth() += 3 * margin(option) + option.fontMetrics.horizontalAdvance(kind);
        return size;
    }

private:
    static int margin(const QStyleOptionViewItem& option) {
        return option.fontMetrics.horizontalAdvance(QLatin1Char(' ')) * 2;
    }
};

} // namespace

// The completer takes over the list; the delegate needs the list as parent, as setItemDelegate
// takes no ownership.
void useCompletionList(QCompleter* completer) {
    auto* list = new QListView;
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    completer->setPopup(list);
    // Only now: the completer gives the popup a delegate of its own.
    list->setItemDelegate(new KindDelegate(list));
}

} // namespace Tesserin::Gui
