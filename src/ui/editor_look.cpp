/*
 * Shared builders give the configuration editors one look: grey palettes, buttons, combo lists,
 * check boxes and fixed-column tables. The Show functions push a state from the editor logic into
 * the widgets under a QSignalBlocker, so filling a widget does not call back into the editor's own
 * slots. Tables are made by MakeEditorTable, filled with items by SetEditorTableRows, and then
 * updated by ShowEditorTableTexts and LayEditorColumns. ListMouseRelay reports left clicks on a
 * view as a row and column, and SendFromEditor packs the console services into the context
 * SendEditedBlocks takes.
 */
#include "ui/editor_look.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>

#include "app/console_services.h"
#include "editors/send_edited_blocks_logic.h"
#include "ui/user_dialog_look.h"
#include "widgets/shade_button.h"

namespace qavo {

void SetEditorBackground(QDialog* dialog) {
    SetUserDialogBackground(dialog);
    // On the grey background a disabled control must read as disabled.
    QPalette palette = dialog->palette();
    // Only the Disabled colour group changes, so enabled controls keep the user dialog colours.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(200, 200, 200));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(170, 170, 170));
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(165, 165, 165));
    dialog->setPalette(palette);
}

void ApplyEditorListLook(QAbstractItemView* list) {
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, QColor(204, 204, 204));
    // Base and AlternateBase are the same grey, so alternating rows look uniform.
    palette.setColor(QPalette::AlternateBase, QColor(204, 204, 204));
    palette.setColor(QPalette::Text, Qt::blue);
    list->setPalette(palette);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
}

ShadeButton* MakeEditorButton(const QString& text, const QString& icon, const QString& object_name,
                              QWidget* parent) {
    // An empty path gives a button without an icon.
    return MakeUserDialogButton(text, icon, object_name, parent);
}

ShadeButton* MakeArrowButton(const QString& text, const QString& object_name, QWidget* parent) {
    // An empty icon path gives a text-only button; the minimum width of 36 keeps short arrow texts
    // from making tiny buttons.
    ShadeButton* button = MakeEditorButton(text, QString(), object_name, parent);
    button->setMinimumWidth(36);
    return button;
}

QLabel* MakeCursorLabel(const QString& object_name, QWidget* parent, QColor colour) {
    auto* label = new QLabel(parent);
    label->setObjectName(object_name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, colour);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    // lighter(160) gives the disabled text a paler version of the same colour.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colour.lighter(160));
    label->setPalette(palette);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* MakeEditorCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QComboBox* MakeEditorList(const char* object_name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(object_name);
    box->setEditable(false);
    box->setMaxVisibleItems(16);
    box->setMinimumContentsLength(3);
    // With a minimum contents length of 3, the box is sized from that length and not from its
    // longest entry.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

QCheckBox* MakeEditorCheck(const QString& text, const QString& object_name, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(object_name);
    return box;
}

void ShowListState(QComboBox* box, const ListState& state, const QList<QIcon>& icons) {
    const QSignalBlocker quiet(box);
    // The list is rebuilt only when its texts differ from the state's entries, so an unchanged
    // list keeps its items and icons.
    bool same = box->count() == static_cast<int>(state.entries.size());
    for (int i = 0; same && i < box->count(); ++i)
        same = box->itemText(i) == QString::fromStdString(state.entries[static_cast<size_t>(i)]);
    if (!same) {
        box->clear();
        for (size_t i = 0; i < state.entries.size(); ++i) {
            const QString text = QString::fromStdString(state.entries[i]);
            // Icons pair with entries by index: with three entries and two icons, the third entry
            // has no icon.
            if (static_cast<qsizetype>(i) < icons.size())
                box->addItem(icons[static_cast<qsizetype>(i)], text);
            else
                box->addItem(text);
        }
    }
    // These run under the blocker, so changing the selection or the enabled flag sends no signal
    // to the editor's slots.
    box->setCurrentIndex(state.selected);
    box->setEnabled(state.enabled);
}

void ShowCheckState(QCheckBox* box, bool checked, bool enabled) {
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
    box->setEnabled(enabled);
}

EditorButtonRow MakeEditorButtonRow(QWidget* parent, bool with_application) {
    EditorButtonRow row;
    // The layout has no parent, so the caller must put it into a dialog layout; the stretch pushes
    // the buttons to the right in the order Application, OK, Cancel.
    row.layout = new QHBoxLayout;
    row.layout->addStretch();
    if (with_application) {
        row.apply = MakeEditorButton("Application", kEditorApplyIcon, "applyButton", parent);
        row.layout->addWidget(row.apply);
    }
    row.ok = MakeEditorButton("OK", kEditorOkIcon, "okButton", parent);
    row.cancel = MakeEditorButton("Cancel", kEditorCancelIcon, "cancelButton", parent);
    row.layout->addWidget(row.ok);
    row.layout->addWidget(row.cancel);
    return row;
}

// Escape is swallowed always, and Return and Enter only when enter_too is set. A caller that
// returns on true keeps QDialog's default key handling from closing the dialog.
bool SwallowClosingKey(QKeyEvent* event, bool enter_too) {
    const int key = event->key();
    if (key == Qt::Key_Escape || (enter_too && (key == Qt::Key_Return || key == Qt::Key_Enter))) {
        event->accept();
        return true;
    }
    return false;
}

QTableWidget* MakeEditorTable(const QString& object_name, const QStringList& headers,
                              const std::function<bool(int column)>& centred,
                              const QString& cell_probe, QWidget* parent) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setObjectName(object_name);
    for (int column = 0; column < headers.size(); ++column) {
        auto* header = new QTableWidgetItem(headers[column]);
        // The centred callback decides each header's alignment; SetEditorTableRows later copies it
        // into the cells.
        header->setTextAlignment((centred(column) ? Qt::AlignHCenter : Qt::AlignLeft) |
                                 Qt::AlignVCenter);
        table->setHorizontalHeaderItem(column, header);
    }
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setStretchLastSection(false);
    table->horizontalHeader()->setHighlightSections(false);
    table->verticalHeader()->hide();
    table->setShowGrid(true);
    table->setWordWrap(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ApplyEditorListLook(table);
    if (!cell_probe.isEmpty()) {
        // The probe combo box is a temporary and is never shown. It only measures how tall a combo
        // holding cell_probe is in the table's font, and rows are made at least that tall. An
        // empty probe leaves the row height as it is.
        QComboBox probe;
        probe.setFont(table->font());
        probe.addItem(cell_probe);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setDefaultSectionSize(
            std::max(table->verticalHeader()->defaultSectionSize(), probe.sizeHint().height()));
    }
    return table;
}

void SetEditorTableRows(QTableWidget* table, int rows) {
    // clearContents deletes the old items. Every cell then gets a new item that can be selected
    // but not edited.
    table->clearContents();
    table->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // This relies on every column having a header item, as MakeEditorTable sets.
            item->setTextAlignment(
                Qt::Alignment(QFlag(table->horizontalHeaderItem(column)->textAlignment())));
            table->setItem(row, column, item);
        }
    }
}

void ShowEditorTableTexts(QTableWidget* table,
                          const std::function<std::string(int row, int column)>& text_of) {
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            const QString text = QString::fromStdString(text_of(row, column));
            QTableWidgetItem* item = table->item(row, column);
            // Only texts that changed are set, so cells whose text is unchanged are left alone.
            // Each cell must have an item, as SetEditorTableRows makes.
            if (item->text() != text) item->setText(text);
        }
    }
}

void LayEditorColumns(QTableWidget* table,
                      const std::function<int(int column, int client_width)>& width_of) {
    // The horizontal scroll bar is off, so width_of gets the viewport width and should share it
    // among the columns.
    const int width = table->viewport()->width();
    for (int column = 0; column < table->columnCount(); ++column)
        table->setColumnWidth(column, width_of(column, width));
}

ListMouseRelay::ListMouseRelay(QAbstractItemView* view, std::function<void(int, int)> clicked,
                               std::function<void(int, int)> double_clicked,
                               std::function<void()> resized)
    // A child of the viewport: it goes with the viewport, and it never asks
    // the view anything while the view is being taken down.
    : QObject(view->viewport()),
      view_(view),
      viewport_(view->viewport()),
      clicked_(std::move(clicked)),
      double_clicked_(std::move(double_clicked)),
      resized_(std::move(resized)) {
    viewport_->installEventFilter(this);
}

bool ListMouseRelay::eventFilter(QObject* watched, QEvent* event) {
    // The filter always returns false, so the view still handles every event itself, including the
    // clicks reported here.
    if (watched != viewport_) return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize && resized_) resized_();
    // Qt sends a double click as a press followed by a DblClick event, so clicked_ runs for the
    // first press and double_clicked_ runs for the second.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QModelIndex index = view_->indexAt(mouse->position().toPoint());
            // A click off any item reports row and column as -1.
            const int row = index.isValid() ? index.row() : -1;
            const int column = index.isValid() ? index.column() : -1;
            const auto& handler = type == QEvent::MouseButtonPress ? clicked_ : double_clicked_;
            if (handler) handler(row, column);
        }
    }
    return false;
}

bool SendFromEditor(ConsoleServices& services, WindowMessage request,
                    std::chrono::milliseconds limit) {
    // The context takes the services' progress, bus, prompter, timings, wait, write request and
    // journal as SendEditedBlocks needs them; the result and the limit pass straight through.
    const EditorSendContext context{services.progress, services.bus,  services.prompter,
                                    services.timings,  services.wait, services.request_write,
                                    services.journal};
    return SendEditedBlocks(context, request, limit);
}

}  // namespace qavo
