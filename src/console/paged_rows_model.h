#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "persistence/db_schema.h"
#include "persistence/history_table.h"

namespace qavo {

// The rows of a long listing (the event history, the operator journal) for a
// list view, read a page at a time through canFetchMore/fetchMore: the view
// asks for the first page when it lays out the listing started, and for the
// next one each time the operator scrolls to the last row it has. A listing
// of a million rows costs the pages scrolled through, never the million.
// (A tree view also asks at every full layout of its rows, and it lays them
// out again after each page added: a scroll to the end brings two pages.)
class PagedRowsModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    struct Page {
        DbStatus status = DbStatus::kOk;
        // Each row with one cell a column; with an error, the rows read
        // before it.
        std::vector<QStringList> rows;
        std::optional<HistoryKey> last;  // the key of the last row
        bool at_end = false;             // no row follows
    };
    // Reads at most `limit` rows after the row with key `after`, from the
    // first row when it is empty.
    using Fetch = std::function<Page(const std::optional<HistoryKey>& after, std::size_t limit)>;

    // Rows a page: a few screens, so that scrolling asks for a page now and
    // then, and each costs little.
    static constexpr std::size_t kPageRows = 200;

    explicit PagedRowsModel(QStringList headers, QObject* parent = nullptr);

    // Starts the listing again with `fetch` (a new filter), or ends it when
    // `fetch` is empty: the rows held are dropped, and the next page asked
    // for is the first. A view lays the list out again after the reset and
    // asks for it then: a tree view always does, and no sooner, so that the
    // page is read once.
    void restart(Fetch fetch);
    // Told the status of the first page that is not kOk, from the event
    // loop: a view asks for pages while it lays out or paints, where no
    // message box may open. The listing then stays as it is, no page asked,
    // until it is started again: a database that fails is reported once,
    // not once a page.
    void setErrorHandler(std::function<void(DbStatus)> handler) { on_error_ = std::move(handler); }
    void setPageRows(std::size_t rows) { page_rows_ = rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Rows are still to come while the listing is not read to its end: a
    // tree view asks for pages only under an item with children.
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  private:
    QStringList headers_;
    Fetch fetch_;
    std::function<void(DbStatus)> on_error_;
    std::size_t page_rows_ = kPageRows;
    std::vector<QStringList> rows_;
    std::optional<HistoryKey> last_;
    bool at_end_ = true;  // nothing to read before the first start
    bool failed_ = false;
};

}  // namespace qavo
