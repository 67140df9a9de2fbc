/*
 * Keeps a list of text lines and draws them with control characters spelled out. The items hold
 * the real text, which line() and lines() return; VisibleText is applied in the delegate, both
 * when measuring and when painting, so the two agree. ListBox installs the delegate and fills the
 * palette in setColors, and the delegate takes its colours from that palette.
 */
#include "kit/controls/listbox.h"

#include <QPainter>

#include "kit/window/colors.h"
#include "kit/text/fonts.h"

namespace kit {

QString VisibleText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        // Adding 0x40 moves a control code to its caret letter: Backspace, 0x08, becomes 0x48,
        // 'H'. A caret already in the text is passed through, so a typed "^H" looks the same as a
        // real Backspace.
        if (c < 0x20) {
            out += QLatin1Char('^');
            out += QChar(char16_t(c + 0x40));
        } else if (c == 0x7F) {
            out += QLatin1String("^?");
        } else if (c >= 0x80 && c < 0xA0) {
            out += QLatin1Char('^');
            // Values here run from 0x80 to 0x9F, so the hex form has two digits without padding.
            out += QString::number(c, 16).toUpper();
        } else {
            out += ch;
        }
    }
    return out;
}

LineDelegate::LineDelegate(int itemHeight, QObject* parent) : QStyledItemDelegate(parent), itemHeight_(itemHeight) {}

QSize LineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The 4 extra pixels cover the insets in paint(), 2 on the left and 1 on the right, with one
    // to spare. The height ignores the font, so a larger font needs a larger itemHeight_.
    return QSize(option.fontMetrics.horizontalAdvance(VisibleText(index.data().toString())) + 4, itemHeight_);
}

void LineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    // Unselected lines fill nothing and show the view's own background. Taking the Active group
    // here and below keeps a selected line's colours the same when the list loses focus.
    if (selected)
        painter->fillRect(option.rect, pal.color(QPalette::Active, QPalette::Highlight));
    painter->setFont(option.font);
    painter->setPen(pal.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect textRect = option.rect.adjusted(2, 0, -1, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      VisibleText(index.data().toString()));
    // Both states are required: a current line that is not selected gets no dotted rectangle.
    if ((option.state & QStyle::State_HasFocus) && selected) {
        // The classic dotted focus rectangle around the selected line.
        QPen pen(pal.color(QPalette::Active, QPalette::HighlightedText), 1, Qt::DotLine);
        painter->setPen(pen);
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
}

ListBox::ListBox(QWidget* parent) : QListWidget(parent)
{
    setFont(DefaultFont());
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets Qt measure one item and reuse its size, which holds for the height because the delegate
    // returns a fixed one.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // setItemDelegate does not take ownership, so the list is passed as parent to delete the
    // delegate with it.
    setItemDelegate(new LineDelegate(13, this));
    setColors(Qt::black, Qt::white);
}

void ListBox::setColors(const QColor& background, const QColor& text)
{
    QPalette pal = palette();
    // Disabled is included, so the list keeps its colours when it is switched off.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, background);
        pal.setColor(group, QPalette::Window, background);
        pal.setColor(group, QPalette::Text, text);
        pal.setColor(group, QPalette::Highlight, SystemColor(13));
        pal.setColor(group, QPalette::HighlightedText, SystemColor(14));
    }
    setPalette(pal);
}

void ListBox::addLine(const QString& text)
{
    // addItem leaves the scroll position alone: the new line is not brought into view.
    addItem(text);
}

QString ListBox::line(int i) const
{
    const QListWidgetItem* it = item(i);
    // item() returns null for an index out of range, which gives an empty string here, the same
    // result as for an empty line.
    return it ? it->text() : QString();
}

QStringList ListBox::lines() const
{
    QStringList out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i)
        out.append(item(i)->text());
    return out;
}

}  // namespace kit
