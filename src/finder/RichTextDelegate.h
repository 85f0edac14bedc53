#pragma once

#include <QStyledItemDelegate>

// Draws an item's kRichTextRole text (a little HTML: the matched words in bold) on one line, cut
// at the item's right edge; the plain text stays the item's text for screen readers.
class RichTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRichTextRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
