/*
 * Holds the account editor's single optional row and the column whose edit box is open. It decides
 * what a double click does and writes edit text back into the row. Cell is the only place that
 * maps a column to a writable field; text is its read-only twin.
 */
#include "users/account_grid_logic.h"

namespace qavo {

std::string AccountGrid::text(int column) const {
    if (!row_) return {};
    if (column == kUserColumn) return row_->user;
    if (column == kCodeColumn) return row_->code;
    return {};
}

std::string* AccountGrid::Cell(int column) {
    if (!row_) return nullptr;
    if (column == kUserColumn) return &row_->user;
    if (column == kCodeColumn) return &row_->code;
    return nullptr;
}

AccountGrid::DoubleClickResult AccountGrid::DoubleClick(int row, int column,
                                                        const std::string& edit_text) {
    // Only row 0 exists. A missing row or an unknown column makes Cell null, so the click is
    // ignored.
    if (row != 0 || Cell(column) == nullptr) return DoubleClickResult::kIgnored;
    if (open_column_ == column) return DoubleClickResult::kFocused;
    // An edit open on another cell keeps its text before the column changes. For example, with
    // column 0 open, a double click on column 1 stores edit_text into user and then opens code.
    CloseEdit(edit_text);
    open_column_ = column;
    return DoubleClickResult::kOpened;
}

void AccountGrid::CloseEdit(const std::string& edit_text) {
    if (!open_column_) return;
    if (std::string* cell = Cell(*open_column_)) *cell = edit_text;
    open_column_.reset();
}

Account AccountGrid::Stored() const {
    return row_.value_or(Account{});
}

}  // namespace qavo
