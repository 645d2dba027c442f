/*
 * Shows the paging consoles as a table and keeps the in-place combo in step with PagingAdrLogic.
 * Mouse events go to the logic, and combo index changes go to Choose(). After each step,
 * showState() rewrites the cells and closes the combo once the logic has no open list. result_
 * backs types() and addresses(); it is set from the input and replaced only on "OK".
 */
#include "editors/paging_adr_cfg.h"

#include <QComboBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/editor_look.h"
#include "widgets/shade_button.h"

namespace qavo {
namespace {

using Logic = PagingAdrLogic;

}  // namespace

CPagingAdrCfg::CPagingAdrCfg(Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setObjectName("pagingAdrCfg");
    setWindowTitle("Paging Address Configuration");
    SetEditorBackground(this);

    table_ = MakeEditorTable("addressTable", HeaderTexts(Logic::kHeaders), &Logic::Centred,
                             Logic::kTypeEntries[0], this);
    // The relay passes clicks and double clicks to the slots below; its third callback re-lays the
    // columns.
    new ListMouseRelay(
        table_, [this](int row, int column) { onCellClicked(row, column); },
        [this](int row, int column) { onCellDoubleClicked(row, column); },
        [this] { layColumns(); });
    // A new index is only recorded; the cell text changes when the logic commits on a later click
    // or double click.
    connect(&cell_, &CellEditor::comboIndexChanged, this,
            [this](int index) { logic_.Choose(index); });

    const EditorButtonRow buttons = MakeEditorButtonRow(this, false);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &ShadeButton::clicked, this, &CPagingAdrCfg::onOk);
    connect(buttons.cancel, &ShadeButton::clicked, this, &CPagingAdrCfg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addSpacing(6);
    layout->addLayout(buttons.layout);
    setMinimumSize(420, 300);
    resize(600, 480);

    // Loading a default input sets the table and result_ before the first real setInput().
    setInput(PagingAdrInput{});
}

void CPagingAdrCfg::setInput(const PagingAdrInput& input) {
    // The combo is closed first, because the new logic has no open list for it.
    cell_.Close();
    logic_ = PagingAdrLogic(input);
    result_ = PagingAdrResult{input.types, input.addresses};
    fillTable();
}

void CPagingAdrCfg::fillTable() {
    SetEditorTableRows(table_, static_cast<int>(logic_.rows().size()));
    showState();
    layColumns();
}

void CPagingAdrCfg::showState() {
    ShowEditorTableTexts(table_, [this](int row, int column) { return logic_.text(row, column); });
    if (!logic_.open_list() && cell_.isOpen()) cell_.Close();
}

void CPagingAdrCfg::layColumns() {
    LayEditorColumns(table_, &Logic::ColumnWidth);
}

void CPagingAdrCfg::onCellDoubleClicked(int row, int column) {
    switch (logic_.DoubleClick(row, column)) {
        case PagingAdrLogic::DoubleClickResult::kIgnored:
            showState();
            return;
        case PagingAdrLogic::DoubleClickResult::kFocused:
            cell_.focus();
            return;
        case PagingAdrLogic::DoubleClickResult::kOpened: {
            showState();
            const PagingAdrList& list = *logic_.open_list();
            QStringList entries;
            for (const std::string& entry : list.entries)
                entries.append(QString::fromStdString(entry));
            // The combo opens over the logic's cell, with the entry matching the cell text
            // selected, or -1 when none matches.
            cell_.OpenCombo(table_, table_->model()->index(list.row, list.column), entries,
                            list.selected);
            return;
        }
    }
}

void CPagingAdrCfg::onCellClicked(int row, int column) {
    logic_.Click(row, column);
    showState();
}

void CPagingAdrCfg::onOk() {
    // OK() drops an open list without committing its choice, so the result is what the cells show.
    result_ = logic_.OK();
    showState();
    accept();
}

void CPagingAdrCfg::reject() {
    if (std::optional<BoxRequest> question = logic_.Cancel()) {
        // Any answer other than OK keeps the dialog open with its edits.
        if (!logic_.CancelAnswered(prompter_.Ask(*question))) return;
    }
    showState();
    QDialog::reject();
}

}  // namespace qavo
