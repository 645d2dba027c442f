/*
 * Holds the rows read so far and the key of the last one. restart swaps in a new fetch inside a
 * model reset. Each fetchMore reads one page after last_, appends its rows with beginInsertRows
 * and moves the key forward. at_end_ and failed_ gate canFetchMore, so after the last page or a
 * failure no page is read until restart.
 */
#include "console/paged_rows_model.h"

#include <iterator>
#include <utility>

namespace qavo {

PagedRowsModel::PagedRowsModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)) {}

void PagedRowsModel::restart(Fetch fetch) {
    beginResetModel();
    fetch_ = std::move(fetch);
    rows_.clear();
    last_.reset();
    // An empty fetch counts as the end, so the listing stays empty.
    at_end_ = !fetch_;
    failed_ = false;
    endResetModel();
}

void PagedRowsModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    Page page = fetch_(last_, page_rows_);
    at_end_ = page.at_end;
    // A failed page still adds the rows read before the error, and failed_ stops further pages.
    failed_ = page.status != DbStatus::kOk;
    if (!page.rows.empty()) {
        const int first = static_cast<int>(rows_.size());
        beginInsertRows({}, first, first + static_cast<int>(page.rows.size()) - 1);
        rows_.insert(rows_.end(), std::make_move_iterator(page.rows.begin()),
                     std::make_move_iterator(page.rows.end()));
        // The key moves only when rows arrived, so an empty page leaves the position as it was.
        last_ = std::move(page.last);
        endInsertRows();
    }
    if (failed_ && on_error_) {
        // Queued, so the handler runs after the view's layout or paint has returned.
        QMetaObject::invokeMethod(
            this, [this, status = page.status] { on_error_(status); }, Qt::QueuedConnection);
    }
}

bool PagedRowsModel::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && (!rows_.empty() || canFetchMore(parent));
}

bool PagedRowsModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !at_end_ && !failed_ && fetch_;
}

int PagedRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PagedRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant PagedRowsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const QStringList& row = rows_[static_cast<std::size_t>(index.row())];
    // A row with fewer cells than columns shows empty cells.
    return index.column() < row.size() ? QVariant(row[index.column()]) : QVariant();
}

QVariant PagedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= headers_.size()) {
        return {};
    }
    return headers_[section];
}

}  // namespace qavo
