/*
 * The Qt side of the group configuration dialog: it builds the table, the zone selector and the
 * button row, and passes every click, double click, Enter and button press to GroupCfgLogic. Each
 * logic call answers with an outcome or a refusal, and follow() carries it out: redraw the texts,
 * show a box and reselect the cell text, open the in-place name editor, or open the selector for a
 * row. The logic object is rebuilt from the model by openEditor(), so each opening starts again
 * from the image. The cell editor's text goes with every call as typed(), so a pending name is
 * committed or refused first.
 */
#include "editors/group_cfg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "editors/grp_sel.h"
#include "ui/editor_look.h"
#include "widgets/shade_button.h"

namespace qavo {
namespace {

using Logic = GroupCfgLogic;
// The time limit passed with the group write request that "Application" sends.
constexpr std::chrono::milliseconds kGroupsWriteLimit{5000};

}  // namespace

CGroupCfg::CGroupCfg(ConsoleServices& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName("groupDialog");
    setWindowTitle(kGroupCfgTitle);
    setModal(true);
    SetEditorBackground(this);
    selector_ = new CGrpSel(this);
    table_ = MakeEditorTable("groupTable", HeaderTexts(Logic::kHeaders), &Logic::Centred, QString(),
                             this);
    // Single and double clicks go to the two handlers below; the third callback lays the columns
    // out again.
    new ListMouseRelay(
        table_, [this](int row, int column) { onCellClicked(row, column); },
        [this](int row, int column) { onCellDoubleClicked(row, column); },
        [this] { layColumns(); });
    // selector_row_ records the row that opened the selector, because the signal carries only the
    // masks; the zones go to that row and the summaries are redrawn.
    connect(selector_, &CGrpSel::zonesSelected, this, [this](const ZoneMasks& zones) {
        logic_->SetGroupZones(selector_row_, zones);
        showTexts();
    });

    const EditorButtonRow buttons = MakeEditorButtonRow(this);
    connect(buttons.apply, &ShadeButton::clicked, this, &CGroupCfg::onApplication);
    connect(buttons.ok, &ShadeButton::clicked, this, &CGroupCfg::onOk);
    connect(buttons.cancel, &ShadeButton::clicked, this, &CGroupCfg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addSpacing(6);
    layout->addLayout(buttons.layout);
    resize(900, 520);

    // The logic is made after the table exists, because fillTable sizes the table from the logic's
    // rows.
    logic_ = std::make_unique<GroupCfgLogic>(services_.model, services_.code_page());
    fillTable();
}

CGroupCfg::~CGroupCfg() = default;

void CGroupCfg::openEditor() {
    // An editor left open from an earlier opening is closed before the logic it belonged to is
    // replaced; the new logic has no row being edited.
    cell_.Close();
    logic_ = std::make_unique<GroupCfgLogic>(services_.model, services_.code_page());
    fillTable();
    open();
}

void CGroupCfg::fillTable() {
    SetEditorTableRows(table_, logic_->rows());
    showTexts();
    layColumns();
}

void CGroupCfg::showTexts() {
    ShowEditorTableTexts(table_, [this](int row, int column) { return logic_->text(row, column); });
    // The cell editor is closed once the logic has no row being edited, for example after a click
    // has committed the name.
    if (!logic_->editing_row() && cell_.isOpen()) cell_.Close();
}

void CGroupCfg::layColumns() {
    LayEditorColumns(table_, &Logic::ColumnWidth);
}

std::string CGroupCfg::typed() const {
    // With no editor open this is empty; Commit ignores it then, because no row is being edited.
    return cell_.isOpen() ? cell_.text().toStdString() : std::string();
}

void CGroupCfg::follow(const GroupCfgOutcome& outcome) {
    using Kind = GroupCfgOutcome::Kind;
    switch (outcome.kind) {
        case Kind::kNone:
            showTexts();
            return;
        // The box is shown, then the rejected text stays in the still open editor, selected and
        // focused, so the operator can correct it.
        case Kind::kRefused:
            if (outcome.box) services_.prompter.Ask(*outcome.box);
            if (QLineEdit* edit = cell_.lineEdit()) {
                edit->selectAll();
                cell_.focus();
            }
            return;
        case Kind::kFocusEditor:
            cell_.focus();
            return;
        case Kind::kOpenEditor: {
            showTexts();
            const QModelIndex index = table_->model()->index(outcome.row, Logic::kNameColumn);
            // The row may be out of sight (Enter on the last row goes to the first).
            table_->scrollTo(index);
            QLineEdit* edit = cell_.OpenLineEdit(
                table_, index,
                QString::fromStdString(logic_->text(outcome.row, Logic::kNameColumn)));
            // Queued, so onEnter, which opens the editor on the next row, runs only after the
            // emitting line edit has returned from its signal.
            connect(edit, &QLineEdit::returnPressed, this, &CGroupCfg::onEnter,
                    Qt::QueuedConnection);
            return;
        }
        case Kind::kOpenSelector:
            showTexts();
            selector_row_ = outcome.row;
            // The selector opens with that row's zones and the hosts' available zones.
            selector_->openWith(logic_->SelectorInput(outcome.row));
            return;
    }
}

void CGroupCfg::onCellClicked(int, int) {
    follow(logic_->Click(typed()));
}

void CGroupCfg::onCellDoubleClicked(int row, int column) {
    follow(logic_->DoubleClick(row, column, typed()));
}

void CGroupCfg::onEnter() {
    follow(logic_->Enter(typed()));
}

void CGroupCfg::onApplication() {
    // WriteBack commits a name still being typed; a refusal is shown like any other, with no row,
    // and nothing is sent.
    if (std::optional<BoxRequest> refused = logic_->WriteBack(services_.model, typed())) {
        follow({GroupCfgOutcome::Kind::kRefused, -1, refused});
        return;
    }
    showTexts();
    // Only "Application" sends the groups; "OK" below stores them and closes.
    SendFromEditor(services_, WM_WRITE_GROUPS, kGroupsWriteLimit);
}

void CGroupCfg::onOk() {
    if (std::optional<BoxRequest> refused = logic_->WriteBack(services_.model, typed())) {
        follow({GroupCfgOutcome::Kind::kRefused, -1, refused});
        return;
    }
    showTexts();
    accept();
}

void CGroupCfg::reject() {
    // CancelQuestion drops any open name edit, so the texts are redrawn before asking; the dialog
    // stays open unless the answer is OK.
    std::optional<BoxRequest> question = logic_->CancelQuestion(services_.model);
    showTexts();
    if (question && services_.prompter.Ask(*question) != BoxAnswer::kOk) return;
    QDialog::reject();
}

void CGroupCfg::keyPressEvent(QKeyEvent* event) {
    // Esc never closes it; Enter is the name editor's (or nothing).
    if (!SwallowClosingKey(event, true)) QDialog::keyPressEvent(event);
}

}  // namespace qavo
