/*
 * A QTreeWidget dressed as a flat grey list with blue text and full-row selection, which turns
 * mouse releases into row and column click signals and can shrink chosen columns to fit the
 * viewport. setColumns fixes the headers and widths and hides column 0. setFitColumns stores the
 * columns to shrink and recomputes at once, and every later viewport resize recomputes again. A
 * double click sets a flag that swallows the release that follows it, so clickedAt fires only for
 * single clicks.
 */
#include "ui/report_list.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

#include "console/control_logic.h"

namespace qavo {

ReportList::ReportList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(204, 204, 204));
    // AlternateBase matches Base, so rows look the same even if alternating colours are turned on.
    pal.setColor(QPalette::AlternateBase, QColor(204, 204, 204));
    pal.setColor(QPalette::Text, QColor(0, 0, 255));
    setPalette(pal);
}

void ReportList::setColumns(const QStringList& headers, const QList<int>& widths) {
    setColumnCount(static_cast<int>(headers.size()));
    setHeaderLabels(headers);
    // A minimum of 0 lets the widths given in `widths` be kept as they are instead of being raised
    // to the style's minimum section size.
    header()->setMinimumSectionSize(0);
    // Only columns that have an entry in `widths` are set; any further header keeps its default
    // mode and width.
    for (int c = 0; c < widths.size(); ++c) {
        header()->setSectionResizeMode(c, QHeaderView::Interactive);
        setColumnWidth(c, widths[c]);
    }
    setColumnHidden(0, true);
}

QList<unsigned> ReportList::selectedRows() const {
    QList<unsigned> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        rows.append(static_cast<unsigned>(index.row()));
    }
    // The selection model lists rows in the order they were selected, so sorting gives them
    // top-down.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ReportList::setFitColumns(const QList<int>& columns, int preferred, int minimum) {
    fit_columns_ = columns;
    fit_preferred_ = preferred;
    fit_minimum_ = minimum;
    fitColumns();
}

bool ReportList::viewportEvent(QEvent* event) {
    // The viewport also narrows when a scroll bar appears.
    if (event->type() == QEvent::Resize) fitColumns();
    return QTreeWidget::viewportEvent(event);
}

void ReportList::fitColumns() {
    // Without fit columns the widths stay as setColumns left them.
    if (fit_columns_.isEmpty()) return;
    int others = 0;
    for (int c = 0; c < columnCount(); ++c) {
        // Hidden columns, such as column 0, take no space and are left out of the sum.
        if (!fit_columns_.contains(c) && !isColumnHidden(c)) others += columnWidth(c);
    }
    // The free width is shared equally and integer division drops the remainder. For example, a
    // viewport of 601, other columns of 200 and two fit columns give 200 each, leaving 1 pixel
    // unused.
    const int available = (viewport()->width() - others) / static_cast<int>(fit_columns_.size());
    const int width = FitColumnWidth(fit_preferred_, available, fit_minimum_);
    for (int c : fit_columns_)
        setColumnWidth(c, width);
}

void ReportList::mouseReleaseEvent(QMouseEvent* event) {
    // The base handler runs first, so the selection is already updated when clickedAt is emitted.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    if (ignore_next_release_) {
        ignore_next_release_ = false;
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        emit clickedAt(index.row(), index.column());
    } else {
        emit clickedAt(-1, -1);
    }
}

void ReportList::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    // The release that ends this double click arrives next and is swallowed by mouseReleaseEvent,
    // which clears the flag.
    ignore_next_release_ = true;
    emit doubleClickedAnywhere();
}

}  // namespace qavo
