/*
 * Paints a list item in two passes: the style first draws the background, selection and icon with
 * the item's text cleared, then a QTextDocument built from the kRichTextRole HTML is drawn inside
 * the style's text rectangle, clipped to it and centred vertically.
 */
#include "finder/RichTextDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

void RichTextDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString html = index.data(kRichTextRole).toString();
    // Cleared only in this copy of the option, so the style paints no plain text under the HTML
    // while the model keeps it.
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    QTextDocument document;
    document.setDefaultFont(item.font);
    document.setDocumentMargin(0);
    document.setHtml(html);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    QAbstractTextDocumentLayout::PaintContext context;
    const bool selected = (item.state & QStyle::State_Selected) != 0;
    // Selected rows take the highlighted text colour, so the HTML stays readable on the selection.
    context.palette.setColor(
        QPalette::Text, item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->save();
    painter->setClipRect(textRect);
    const qreal top = textRect.top() + (textRect.height() - document.size().height()) / 2;
    painter->translate(textRect.left(), top);
    document.documentLayout()->draw(painter, context);
    painter->restore();
}
