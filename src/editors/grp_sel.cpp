/*
 * Shows one group's zones as two read-only tables and lets the operator move zones between them.
 * GrpSelLogic holds the masks and the row texts; this dialog only forwards each button press or
 * double click to it, then repaints both tables with fill(). Every action refills both tables at
 * once, so the row indices handed to the logic always match its pending() and current().
 * setInput() replaces the whole logic, so nothing from an earlier opening is kept.
 */
#include "editors/grp_sel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/editor_look.h"
#include "widgets/shade_button.h"

namespace qavo {
namespace {

// Builds one of the two tables: two fixed-width columns, no row header, no in-place editing, and
// whole rows selected, several at a time. Its minimum width is both columns plus 24 pixels.
QTableWidget* MakeZoneList(const char* object_name, const QString& look, QWidget* parent) {
    auto* list = new QTableWidget(0, 2, parent);
    list->setObjectName(object_name);
    list->setHorizontalHeaderLabels({GrpSelLogic::kHostHeader, GrpSelLogic::kZoneHeader});
    list->setColumnWidth(0, GrpSelLogic::kHostWidth);
    list->setColumnWidth(1, GrpSelLogic::kZoneWidth);
    list->horizontalHeader()->setStretchLastSection(false);
    list->horizontalHeader()->setHighlightSections(false);
    list->verticalHeader()->hide();
    list->setShowGrid(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setStyleSheet(look);
    list->setMinimumWidth(GrpSelLogic::kHostWidth + GrpSelLogic::kZoneWidth + 24);
    return list;
}

// Replaces every row with the logic's rows in order, so table row r is rows[r]; items can be
// selected but not edited.
void FillList(QTableWidget* list, const std::vector<GrpSelRow>& rows) {
    list->clearContents();
    list->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < list->rowCount(); ++r) {
        const GrpSelRow& row = rows[static_cast<size_t>(r)];
        auto* host = new QTableWidgetItem(QString::fromStdString(row.host));
        auto* zone = new QTableWidgetItem(QString::fromStdString(row.zone));
        host->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        zone->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        list->setItem(r, 0, host);
        list->setItem(r, 1, zone);
    }
}

}  // namespace

// The logic starts from its default input, so the lists stay empty until setInput() runs.
CGrpSel::CGrpSel(QWidget* parent) : QDialog(parent) {
    setObjectName("groupSelection");
    setModal(true);
    SetEditorBackground(this);
    pending_ = MakeZoneList("pendingList",
                            "QTableWidget { background: rgb(212,208,200); color: black; }", this);
    current_ = MakeZoneList("currentList",
                            "QTableWidget { background: rgb(240,240,240); color: blue; }", this);

    ShadeButton* right = MakeEditorButton(">", QString(), "moveRightButton", this);
    ShadeButton* left = MakeEditorButton("<", QString(), "moveLeftButton", this);
    ShadeButton* all = MakeEditorButton("->>", QString(), "allRightButton", this);
    ShadeButton* none = MakeEditorButton("<<-", QString(), "allLeftButton", this);
    ShadeButton* ok = MakeEditorButton("OK", kEditorOkIcon, "okButton", this);
    ShadeButton* cancel = MakeEditorButton("Cancel", kEditorCancelIcon, "cancelButton", this);
    // Each move takes the source table's selected rows, sorted, then refills both tables because
    // the logic rebuilt its lists.
    connect(right, &ShadeButton::clicked, this, [this] {
        logic_.MoveRight(SelectedRows(pending_));
        fill();
    });
    connect(left, &ShadeButton::clicked, this, [this] {
        logic_.MoveLeft(SelectedRows(current_));
        fill();
    });
    connect(all, &ShadeButton::clicked, this, [this] {
        logic_.SelectAll();
        fill();
    });
    connect(none, &ShadeButton::clicked, this, [this] {
        logic_.ClearAll();
        fill();
    });
    // A double click moves only that row; the column does not matter.
    connect(pending_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        logic_.DoubleClickPending(row);
        fill();
    });
    connect(current_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        logic_.DoubleClickCurrent(row);
        fill();
    });
    // accept() runs before the signal, so a receiver finds the dialog already closed; the masks
    // still come from the logic.
    connect(ok, &ShadeButton::clicked, this, [this] {
        accept();
        emit zonesSelected(logic_.selected_zones());
    });
    connect(cancel, &ShadeButton::clicked, this, &CGrpSel::reject);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    for (ShadeButton* button : {right, left, all, none})
        moves->addWidget(button);
    moves->addStretch();
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel("Pending Selection", this), 0, 0);
    lists->addWidget(new QLabel("Current Selection List", this), 0, 2);
    lists->addWidget(pending_, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(current_, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(640, 420);
}

// A fresh logic built from the input drops the previous group's moves; the group's name becomes
// the window title.
void CGrpSel::setInput(const GrpSelInput& input) {
    logic_ = GrpSelLogic(input);
    setWindowTitle(QString::fromStdString(logic_.caption()));
    fill();
}

void CGrpSel::openWith(const GrpSelInput& input) {
    setInput(input);
    open();
}

// Updates stay off while both tables are rebuilt, so the dialog repaints once rather than row by
// row.
void CGrpSel::fill() {
    setUpdatesEnabled(false);
    FillList(pending_, logic_.pending());
    FillList(current_, logic_.current());
    setUpdatesEnabled(true);
}

// selectedRows() lists rows in selection order; sorting passes them to the logic top to bottom.
std::vector<int> CGrpSel::SelectedRows(QTableWidget* list) {
    std::vector<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Escape is consumed here and never reaches QDialog; the dialog closes only through its buttons or
// the close box.
void CGrpSel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace qavo
