/*
 * ZoneList shows one row per host, with a host id column and a column per zone, each zone cell
 * holding a text, an image and shorter texts for narrow columns. A delegate swaps in a shorter
 * text when the full one does not fit, and shownText asks it for the text actually painted. A
 * click on a zone cell opens a push button over that cell; the button emits cellCommand, follows
 * scrolling and resizing, and is closed by a double-click or dropped when a rebuild leaves its
 * cell without a zone. setRows rebuilds the rows and keeps one fault flag per row, which
 * faultsOutOfSight compares with the viewport, and sightChanged is emitted whenever the view's
 * scroll position, scroll range or size may have changed.
 */
#include "console/zone_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace qavo {
namespace {

// The zone cells: a text that does not fit beside the image gives way to
// the longest of the cell's shorter texts that does.
class ZoneCellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text `option` shows for `index` in its rectangle.
    static QString FittingText(const QStyleOptionViewItem& option, const QModelIndex& index) {
        // With no shorter texts, or an empty rectangle (sizing, not painting), the cell keeps its
        // full text.
        const QStringList shorter = index.data(ZoneList::kShortTextsRole).toStringList();
        if (shorter.isEmpty() || option.rect.isEmpty()) return option.text;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        // widths[0] is the full text and widths[i] the i-th shorter text, so a pick of 0 means the
        // full text and a pick of i means shorter[i - 1].
        std::vector<int> widths{option.fontMetrics.horizontalAdvance(option.text)};
        for (const QString& candidate : shorter)
            widths.push_back(option.fontMetrics.horizontalAdvance(candidate));
        // The room is the text rectangle less the focus-frame margin on each side.
        const size_t pick = FirstThatFits(widths, text.width() - 2 * margin);
        return pick == 0 ? option.text : shorter[static_cast<qsizetype>(pick - 1)];
    }

    // The text painted for `index` with the view's `option`.
    QString Shown(QStyleOptionViewItem option, const QModelIndex& index) const {
        // The same initStyleOption that painting uses, so the text returned is the one the cell
        // shows.
        initStyleOption(&option, index);
        return option.text;
    }

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = FittingText(*option, index);
    }
};

}  // namespace

ZoneList::ZoneList(QWidget* parent) : ReportList(parent) {
    setItemDelegate(new ZoneCellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(kCellImageWidth, kCellImageWidth));

    // Column 0 has a blank header and zero width; column 1 holds the host id, and the zone columns
    // run from kFirstZoneColumn up to kZoneColumnCount.
    QStringList headers{" ", kHostIdHeader};
    QList<int> widths{0, kHostIdColumnWidth};
    for (int c = kFirstZoneColumn; c < kZoneColumnCount; ++c) {
        headers << kZoneHeader;
        widths << kZoneColumnWidth;
    }
    setColumns(headers, widths);
    // When the list is too narrow for eight full zone columns they shrink,
    // down to what the image and the zone's number need: all eight zones of
    // a host stay in sight.
    QList<int> zones;
    for (int c = kFirstZoneColumn; c < kZoneColumnCount; ++c)
        zones << c;
    // The smallest a zone column shrinks to is the image, two digits and 18 pixels.
    setFitColumns(zones, kZoneColumnWidth,
                  kCellImageWidth + fontMetrics().horizontalAdvance("88") + 18);

    // A negative row is a click off every row, passed on as no cell.
    connect(this, &ReportList::clickedAt, this, [this](int row, int column) {
        clickCell(row < 0 ? std::nullopt : std::optional<CellRef>(CellRef{row, column}));
    });
    connect(this, &ReportList::doubleClickedAnywhere, this, &ZoneList::closeCellButton);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ZoneList::placeCellButton);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ZoneList::placeCellButton);
    connect(header(), &QHeaderView::sectionResized, this, &ZoneList::placeCellButton);
    // Scroll position and range changes, with resizes in viewportEvent, tell listeners to recount
    // faults out of sight.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ZoneList::sightChanged);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ZoneList::sightChanged);
}

bool ZoneList::viewportEvent(QEvent* event) {
    // The base class handles the event first, so the viewport has its new size when sightChanged
    // is emitted.
    const bool handled = ReportList::viewportEvent(event);
    if (event->type() == QEvent::Resize) emit sightChanged();
    return handled;
}

void ZoneList::setRows(const std::vector<ZoneRow>& rows) {
    // The operator keeps his place in the list across rebuilds.
    const int scrolled = verticalScrollBar()->value();
    setUpdatesEnabled(false);
    clear();
    QList<QTreeWidgetItem*> items;
    // Filled in step with the items: entry r is the fault flag of top-level item r.
    row_faults_.clear();
    for (const ZoneRow& row : rows) {
        auto* item = new QTreeWidgetItem;
        item->setText(1, QString::fromStdString(row.host_text));
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const int column = kFirstZoneColumn + static_cast<int>(i);
            const ZoneCell& cell = row.cells[i];
            item->setText(column, QString::fromStdString(cell.text));
            item->setIcon(column, images_[cell.image]);
            item->setData(column, kImageRole, static_cast<int>(cell.image));
            QStringList shorter;
            for (const std::string& text : ZoneCellShortTexts(cell.zone))
                shorter << QString::fromStdString(text);
            item->setData(column, kShortTextsRole, shorter);
        }
        items.append(item);
        row_faults_.push_back(RowShowsFault(row));
    }
    addTopLevelItems(items);
    // After clear() the scroll range is empty, so without this layout the restored value would be
    // cut down to the top.
    executeDelayedItemsLayout();  // the scroll range of the new rows
    verticalScrollBar()->setValue(scrolled);
    setUpdatesEnabled(true);

    // The rebuilt rows may no longer show a zone in the open cell; the button then goes without
    // writing its text back.
    if (open_ && !showsZone(*open_)) {
        delete button_;
        open_.reset();
    }
    placeCellButton();
    emit sightChanged();
}

OutOfSight ZoneList::faultsOutOfSight() const {
    std::vector<RowPlace> places;
    // Only rows that have both an item and a fault flag are measured.
    const int rows = std::min(topLevelItemCount(), static_cast<int>(row_faults_.size()));
    for (int r = 0; r < rows; ++r) {
        // Column 1's rectangle gives the row's top and bottom in viewport coordinates.
        const QRect rect = visualRect(model()->index(r, 1));
        places.push_back({row_faults_[static_cast<size_t>(r)], rect.top(), rect.bottom()});
    }
    return FaultsOutOfSight(places, viewport()->height());
}

QString ZoneList::shownText(int row, int column) const {
    const QModelIndex index = model()->index(row, column);
    if (!index.isValid()) return {};
    QStyleOptionViewItem option;
    // The option is built as the view builds it, with the cell's real rectangle, so the fitting
    // measures the actual room.
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return static_cast<const ZoneCellDelegate*>(itemDelegate())->Shown(option, index);
}

bool ZoneList::showsZone(const CellRef& cell) const {
    const QTreeWidgetItem* item = topLevelItem(cell.row);
    return item != nullptr && cell.column >= kFirstZoneColumn && cell.column < kZoneColumnCount &&
           !item->text(cell.column).isEmpty();
}

void ZoneList::clickCell(std::optional<CellRef> cell) {
    // The decision rests on whether a button is open, which cell was hit, and whether that cell
    // shows a zone.
    switch (DecideCellClick(open_, cell, cell && showsZone(*cell))) {
        case CellClick::kOpen:
            openCellButton(*cell);
            break;
        case CellClick::kFocus:
            if (button_) button_->setFocus();
            break;
        case CellClick::kClose:
            closeCellButton();
            break;
        case CellClick::kNothing:
            break;
    }
}

void ZoneList::openCellButton(const CellRef& cell) {
    open_ = cell;
    // The button starts with the cell's text and is a child of the viewport, so its geometry is in
    // the cell's coordinates.
    button_ = new QPushButton(topLevelItem(cell.row)->text(cell.column), viewport());
    button_->setObjectName("cellButton");
    button_->setFont(font());
    connect(button_, &QPushButton::clicked, this, [this] {
        // The coordinates are read at click time from the open cell.
        if (open_) emit cellCommand(open_->row, open_->column);
    });
    placeCellButton();
    button_->show();
}

void ZoneList::closeCellButton() {
    if (!open_) return;
    // Closing writes the button's text back into its cell.
    if (QTreeWidgetItem* item = topLevelItem(open_->row); item != nullptr && button_) {
        item->setText(open_->column, button_->text());
    }
    open_.reset();
    delete button_;
}

void ZoneList::placeCellButton() {
    if (!open_ || !button_) return;
    const QRect cell = visualRect(model()->index(open_->row, open_->column));
    // The button's rectangle is derived from the cell's by CellButtonRect and set again on every
    // scroll or column resize.
    const Rect r = CellButtonRect({cell.x(), cell.y(), cell.width(), cell.height()});
    button_->setGeometry(r.x, r.y, r.w, r.h);
}

}  // namespace qavo
