/*
 * Builds the audio priority dialog and passes each operator action to an AudioPriLogic, then
 * redraws with showView(), which copies the logic's View() into the host list and the table. The
 * logic holds all state: it is created anew in the constructor and in openEditor(), so every
 * opening starts from the image. The in-place list in cell_ reports its index to Choose(), and it
 * is opened over a PRIORITY cell only when DoubleClick() answers kOpened. "Application" and "OK"
 * write the working copy back, and "Application" also sends it. Cancel asks first only when the
 * copy differs from the image.
 */
#include "editors/audio_pri.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/editor_look.h"
#include "widgets/shade_button.h"

namespace qavo {
namespace {

using Logic = AudioPriLogic;

// The time limit handed to SendFromEditor for the write that "Application" sends: 5000 ms.
constexpr std::chrono::milliseconds kAudioPriorityWriteLimit{5000};

}  // namespace

CAudioPri::CAudioPri(ConsoleServices& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName("audioPriorityDialog");
    setWindowTitle(kAudioPriorityTitle);
    setModal(true);
    SetEditorBackground(this);
    buildLayout();
    // The lambda dereferences logic_ only when the open list changes its index. The logic is
    // created just below, and no list can be open before the first double click.
    connect(&cell_, &CellEditor::comboIndexChanged, this,
            [this](int index) { logic_->Choose(index); });
    // showView() reads logic_ and fills the widgets that buildLayout() made, so it must come after
    // both.
    logic_ = std::make_unique<AudioPriLogic>(services_.model);
    showView();
}

CAudioPri::~CAudioPri() = default;

void CAudioPri::buildLayout() {
    auto* frame = new QGroupBox(this);
    auto* label = new QLabel("Host Index", frame);
    QFont label_font("Courier New");
    label_font.setPointSize(10);
    label->setFont(label_font);
    host_list_ = new QComboBox(frame);
    host_list_->setObjectName("hostList");
    host_list_->setEditable(false);
    host_list_->setFont(QFont("Arial"));
    host_list_->setStyleSheet("QComboBox { background-color: rgb(204, 204, 255); }");
    // The list closed on an entry: the host shown follows its text.
    connect(host_list_, &QComboBox::activated, this, [this](int index) {
        // The entry text, such as "01", is parsed by the logic. "01" selects host index 0, and a
        // text that names no host leaves the view unchanged.
        logic_->ChooseHost(host_list_->itemText(index).toStdString());
        showView();
        // The list is filled afresh for the host: no row of the last one stays picked.
        table_->clearSelection();
        table_->scrollToTop();
    });
    auto* host_row = new QHBoxLayout;
    host_row->addWidget(label);
    host_row->addWidget(host_list_);
    host_row->addStretch();

    table_ = MakeEditorTable("priorityTable", HeaderTexts(Logic::kHeaders), &Logic::Centred, "00",
                             frame);
    // Sends the table's clicks and double clicks to the slots below; the third callback lays the
    // columns out again.
    new ListMouseRelay(
        table_, [this](int row, int column) { onCellClicked(row, column); },
        [this](int row, int column) { onCellDoubleClicked(row, column); },
        [this] { layColumns(); });
    auto* inside = new QVBoxLayout(frame);
    inside->addLayout(host_row);
    inside->addWidget(table_, 1);

    // This dialog's buttons are tinted a darker grey than the other editors'.
    const EditorButtonRow buttons = MakeEditorButtonRow(this);
    for (ShadeButton* button : {buttons.apply, buttons.ok, buttons.cancel})
        button->setTint(QColor(100, 100, 100));
    connect(buttons.apply, &QPushButton::clicked, this, &CAudioPri::onApplication);
    connect(buttons.ok, &QPushButton::clicked, this, &CAudioPri::onOk);
    connect(buttons.cancel, &QPushButton::clicked, this, &CAudioPri::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons.layout);
    // Wide enough for the PRIORITY header: the three columns take half the list.
    resize(680, 600);
}

// The cell editor is closed first so that no list from an earlier session stays over the refilled
// table. The new logic discards any changes that were never written.
void CAudioPri::openEditor() {
    cell_.Close();
    logic_ = std::make_unique<AudioPriLogic>(services_.model);
    showView();
    table_->clearSelection();
    table_->scrollToTop();
    open();
    // Runs after open(), once the dialog is shown and the table has a width to divide among the
    // columns.
    layColumns();
}

void CAudioPri::showView() {
    const AudioPriView v = logic_->View();
    {
        // Clearing, adding and setting the index emit the combo's own signals, and the blocker
        // keeps them silent while the list is rebuilt.
        const QSignalBlocker quiet(host_list_);
        // The host texts depend only on the host count, so a matching count means the entries are
        // already correct.
        if (host_list_->count() != static_cast<int>(v.hosts.size())) {
            host_list_->clear();
            for (const std::string& host : v.hosts)
                host_list_->addItem(QString::fromStdString(host));
        }
        host_list_->setCurrentIndex(v.host);
    }
    // The logic has closed its list, for example by Commit() or DropBox(), so the editor over the
    // cell goes too.
    if (!v.box && cell_.isOpen()) cell_.Close();
    // The row count changes with the host. With 4 paging consoles the main host has 14 rows and
    // every other host has 7. The editor is closed because its cell may disappear.
    if (table_->rowCount() != static_cast<int>(v.rows.size())) {
        cell_.Close();
        SetEditorTableRows(table_, static_cast<int>(v.rows.size()));
    }
    ShowEditorTableTexts(table_, [&v](int row, int column) {
        const AudioPriRow& texts = v.rows[static_cast<size_t>(row)];
        return column == Logic::kIdColumn     ? texts.id
               : column == Logic::kNameColumn ? texts.name
                                              : texts.rank;
    });
}

void CAudioPri::layColumns() {
    LayEditorColumns(table_, &Logic::ColumnWidth);
}

// Each redraw uses the logic's answer. kIgnored may have committed a list, kFocused leaves the
// open list as it is, and kOpened gives a new list.
void CAudioPri::onCellDoubleClicked(int row, int column) {
    switch (logic_->DoubleClick(row, column)) {
        case AudioPriLogic::DoubleClickResult::kIgnored:
            showView();
            return;
        case AudioPriLogic::DoubleClickResult::kFocused:
            cell_.focus();
            return;
        case AudioPriLogic::DoubleClickResult::kOpened: {
            // Redraws first so that a list committed by this double click shows its rank.
            // View().box is set whenever the answer is kOpened, so the dereference below holds.
            showView();
            const AudioPriBox box = *logic_->View().box;
            QStringList entries;
            for (const std::string& entry : box.entries)
                entries.append(QString::fromStdString(entry));
            cell_.OpenCombo(table_, table_->model()->index(box.row, Logic::kPriorityColumn),
                            entries, box.selected);
            return;
        }
    }
}

// The logic commits an open list unless the click lands on its own cell, and showView() then
// removes the editor.
void CAudioPri::onCellClicked(int row, int column) {
    logic_->Click(row, column);
    showView();
}

void CAudioPri::onApplication() {
    logic_->WriteBack(services_.model);
    // Sends only after the image holds the working copy.
    SendFromEditor(services_, WM_WRITE_AUDIO_PRIORITY, kAudioPriorityWriteLimit);
    // An open list goes without its pending choice.
    logic_->DropBox();
    showView();
}

void CAudioPri::onOk() {
    logic_->WriteBack(services_.model);
    // The list is closed before accept(), so no editor stays over the hidden table.
    logic_->DropBox();
    showView();
    accept();
}

void CAudioPri::reject() {
    // CancelQuestion() compares only the working copy, so a choice still pending in an open list
    // never causes the question. Any answer other than OK keeps the dialog open.
    if (std::optional<BoxRequest> question = logic_->CancelQuestion(services_.model)) {
        if (!logic_->CancelAnswered(services_.prompter.Ask(*question))) return;
    }
    showView();
    QDialog::reject();
}

}  // namespace qavo
