/*
 * Runs the console's log view: a filter row above two lists that share one rectangle. A tree
 * widget lists the host log from the table `log`, and a tree view lists the event history or the
 * operator journal through one of two paged models. Every control change ends in reload. It
 * records the picker dates and the filter in the shown_* fields, then either loads the host log
 * rows at once or restarts the chosen paged model with a fetch over the database. A host log
 * notification first rebuilds the table from the live model. setSource swaps the visible list and
 * the tree view's model, and layOut fits the row to the width.
 */
#include "console/log_view.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <span>

#include "console/log_events_logic.h"
#include "console/paged_rows_model.h"
#include "link/frame.h"
#include "persistence/console_database.h"
#include "widgets/grid_delegate.h"

namespace qavo {
namespace {

// Height of the filter row; both lists fill the view below it.
constexpr int kFilterRowHeight = 55;
const QColor kViewGrey(153, 153, 153);
const QColor kListGrey(204, 204, 204);
const QColor kTypeBackground(204, 204, 255);

// The entries of "Show:", in the order of LogSource.
constexpr std::array<const char*, 3> kSourceNames = {"Host log", "Event history",
                                                     "Operator journal"};
// The columns of each list, with their widths in pixels.
struct ListColumn {
    const char* header;
    int width;
};
constexpr std::array<ListColumn, 4> kLogListColumns = {
    {{"ID", 60}, {"CALENDAR", 160}, {"LOG TYPE", 180}, {"DETAILED", 512}}};
constexpr std::array<ListColumn, 5> kJournalListColumns = {
    {{"ID", 60}, {"TIME", 160}, {"USER", 110}, {"ACTION", 150}, {"DETAILED", 432}}};
// A pause in typing applies the text to find, as Enter does.
constexpr int kTextPauseMs = 300;
// The filter row keeps this much room on its right.
constexpr int kRowMarginRight = 10;

// Converts a picker's QDate to the calendar type that LogFilterFor takes; only year, month and day
// are carried over.
std::chrono::year_month_day Day(const QDate& date) {
    return std::chrono::year_month_day{std::chrono::year(date.year()),
                                       std::chrono::month(static_cast<unsigned>(date.month())),
                                       std::chrono::day(static_cast<unsigned>(date.day()))};
}

// Draws the grid lines of the report list under each cell.
class TipGridDelegate final : public GridDelegate {
  public:
    using GridDelegate::GridDelegate;

    // A cell too narrow for its text shows the whole text as its tool tip,
    // one part a line: a zone change names every zone of the host.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        // Other help events, and hovers off any item, get the base delegate's default handling.
        if (event->type() != QEvent::ToolTip || !index.isValid()) {
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        // option.widget may be null; the view's style gives the margin then.
        const QWidget* widget = option.widget ? option.widget : view;
        const int margin =
            widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        // The margin counts on both sides: a cell 200 px wide with a 3 px margin fits text up to
        // 194 px, so no tip is shown. Hiding here also clears a tip still open from another cell.
        if (option.fontMetrics.horizontalAdvance(text) <= option.rect.width() - 2 * margin) {
            QToolTip::hideText();
            return true;
        }
        QString shown = text;
        // Each " | " separator becomes a line break.
        shown.replace(QStringLiteral(" | "), QStringLiteral("\n"));
        // Passing the cell's rect closes the tip once the pointer leaves that cell.
        QToolTip::showText(event->globalPos(), shown, view, option.rect);
        return true;
    }
};

// Labels draw white text on the grey view.
QLabel* MakeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    return label;
}

QStringList Headers(std::span<const ListColumn> columns) {
    QStringList headers;
    for (const ListColumn& column : columns)
        headers << column.header;
    return headers;
}

// Both lists look alike: the report list's grey with blue text, grid lines,
// whole rows selected, columns the operator may widen.
void StyleList(QTreeView* list) {
    list->setRootIsDecorated(false);
    list->setIndentation(0);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate is parented to the list, which owns and deletes it.
    list->setItemDelegate(new TipGridDelegate(list));
    // The last column keeps its set width instead of stretching, so the header shows a strip past
    // it; the header palette below colours that strip.
    list->header()->setStretchLastSection(false);
    list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette list_pal = list->palette();
    list_pal.setColor(QPalette::Base, kListGrey);
    list_pal.setColor(QPalette::AlternateBase, kListGrey);
    list_pal.setColor(QPalette::Text, QColor(0, 0, 255));
    list->setPalette(list_pal);
    // The header beyond the last column in the list's grey, not the window's.
    QPalette header_pal = list->header()->palette();
    header_pal.setColor(QPalette::Window, kListGrey);
    list->header()->setPalette(header_pal);
}

// The widths of the columns; a list given a new model has lost them.
void SetColumnWidths(QTreeView* list, std::span<const ListColumn> columns) {
    // Each section is made Interactive before its width is set, so the operator can drag it.
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        list->header()->setSectionResizeMode(c, QHeaderView::Interactive);
        list->setColumnWidth(c, columns[static_cast<std::size_t>(c)].width);
    }
}

// Page after page of the history or the journal for the paged list, as the
// export reads them.
PagedRowsModel::Fetch ListingFetch(ConsoleDatabase& db, LogListing listing) {
    // The database is captured by reference, so it must outlive the model that holds this fetch.
    // The listing is captured by value, so later control changes do not alter a listing in
    // progress. Each call reads one page after `after`, converts every cell to QString, and passes
    // on the status, the last key and at_end unchanged. Rows read before an error are therefore
    // still listed.
    return [&db, listing = std::move(listing)](const std::optional<HistoryKey>& after,
                                               std::size_t limit) {
        ListingPage page = LoadListingPage(db, listing, after, limit);
        PagedRowsModel::Page shown;
        shown.status = page.status;
        shown.rows.reserve(page.rows.size());
        for (const SheetRow& row : page.rows) {
            QStringList cells;
            cells.reserve(static_cast<qsizetype>(row.size()));
            for (const std::string& cell : row)
                cells << QString::fromStdString(cell);
            shown.rows.push_back(std::move(cells));
        }
        shown.last = std::move(page.last);
        shown.at_end = page.at_end;
        return shown;
    };
}

}  // namespace

// Builds the controls and the filter row, then the lists and the models, then the connections. It
// lays out before the first reload, so the host log list shows the table's rows from the start.
CLog::CLog(ConsoleServices& services, QWidget* parent) : ConsoleView(parent), services_(services) {
    setObjectName("logView");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kViewGrey);
    setPalette(pal);
    const QFont arial("Arial");

    // The filter row, left to right; layOutFilterRow places it.
    QLabel* type_label = MakeLabel("Log type:", this);
    // This palette is also given to the "Show:" box.
    type_ = new QComboBox(this);
    type_->setObjectName("logType");
    type_->setFont(arial);
    QPalette type_pal = type_->palette();
    type_pal.setColor(QPalette::Base, kTypeBackground);
    type_pal.setColor(QPalette::Button, kTypeBackground);
    type_->setPalette(type_pal);
    for (std::string_view text : kLogTypeList)
        type_->addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // Index 0 is "All", so the view opens with every type.
    type_->setCurrentIndex(0);

    filter_ = new QCheckBox("Filter", this);
    filter_->setObjectName("logFilter");
    filter_->setFont(arial);
    QPalette filter_pal = filter_->palette();
    filter_pal.setColor(QPalette::WindowText, Qt::white);
    filter_->setPalette(filter_pal);

    QLabel* start_label = MakeLabel("Start time:", this);
    // Both pickers start at the current date.
    start_ = makeDateEdit("logStart");
    QLabel* end_label = MakeLabel("End time:", this);
    end_ = makeDateEdit("logEnd");

    QLabel* source_label = MakeLabel("Show:", this);
    source_box_ = new QComboBox(this);
    source_box_->setObjectName("logSource");
    source_box_->setFont(arial);
    source_box_->setPalette(type_pal);
    for (const char* name : kSourceNames)
        source_box_->addItem(name);

    QLabel* text_label = MakeLabel("Find:", this);
    text_ = new QLineEdit(this);
    text_->setObjectName("logText");
    text_->setFont(arial);
    text_->setClearButtonEnabled(true);
    text_->setEnabled(false);  // the host's log is not searched
    // Single-shot and restarted by each edit, so it fires only kTextPauseMs after the last key.
    text_pause_ = new QTimer(this);
    text_pause_->setSingleShot(true);
    text_pause_->setInterval(kTextPauseMs);

    // The host log's controls where they have always been; the room beyond
    // them for "Show:" and "Find:". A narrower view takes from every control
    // alike, down to what its text needs.
    auto text_width = [](const QWidget* widget, const QString& text) {
        // A label's least width is the advance of its text plus 4 px.
        return widget->fontMetrics().horizontalAdvance(text) + 4;
    };
    // Entries are {widget, gap, width, least}. Gaps sum to 110 and widths to 1155, so with the 10
    // px margin nothing is squeezed at 1275 px or wider. The check box's least adds room for its
    // indicator, and the source box's least fits its third name plus its arrow.
    row_ = {
        {type_label, 10, 70, text_width(type_label, type_label->text())},
        {type_, 5, 220, 170},
        {filter_, 20, 70, text_width(filter_, filter_->text()) + 24},
        {start_label, 10, 75, text_width(start_label, start_label->text())},
        {start_, 5, 130, 112},
        {end_label, 15, 70, text_width(end_label, end_label->text())},
        {end_, 5, 130, 112},
        {source_label, 15, 40, text_width(source_label, source_label->text())},
        {source_box_, 5, 135, text_width(source_box_, kSourceNames[2]) + 28},
        {text_label, 15, 35, text_width(text_label, text_label->text())},
        {text_, 5, 180, 90},
    };

    // Lists the host log rows that showRows puts in.
    list_ = new QTreeWidget(this);
    list_->setObjectName("logList");
    StyleList(list_);
    list_->setColumnCount(static_cast<int>(kLogListColumns.size()));
    list_->setHeaderLabels(Headers(kLogListColumns));
    SetColumnWidths(list_, kLogListColumns);

    // Stays hidden until setSource turns to the history or the journal.
    pages_ = new QTreeView(this);
    pages_->setObjectName("historyList");
    StyleList(pages_);
    pages_->hide();
    // Each model starts with no fetch and at_end_ set, so it lists nothing until reload restarts
    // it.
    history_ = new PagedRowsModel(Headers(kLogListColumns), this);
    history_->setObjectName("historyModel");
    journal_ = new PagedRowsModel(Headers(kJournalListColumns), this);
    journal_->setObjectName("journalModel");
    // A failed page opens the database error box once, from the event loop.
    for (PagedRowsModel* model : {history_, journal_})
        model->setErrorHandler([this](DbStatus) { reportDatabaseError(); });

    menu_ = new QMenu(this);
    menu_->setObjectName("logMenu");
    QAction* reflash = menu_->addAction("Reflash");
    reflash->setObjectName("reflashAction");
    // The view only emits the signal; the main window asks the host for its log.
    connect(reflash, &QAction::triggered, this, &CLog::reflashRequested);

    // activated and clicked fire only on the operator's input, so setSource's setCurrentIndex does
    // not run setSource again.
    connect(type_, &QComboBox::activated, this, &CLog::reload);
    connect(filter_, &QCheckBox::clicked, this, &CLog::reload);
    // The cast relies on kSourceNames following the order of LogSource.
    connect(source_box_, &QComboBox::activated, this,
            [this](int index) { setSource(static_cast<LogSource>(index)); });
    // textEdited fires only for typing, not for setText, and restarts the pause.
    connect(text_, &QLineEdit::textEdited, this, [this] { text_pause_->start(); });
    connect(text_pause_, &QTimer::timeout, this, &CLog::textEdited);
    // Enter or loss of focus applies the text at once; textEdited skips the reload when the text
    // is already applied.
    connect(text_, &QLineEdit::editingFinished, this, &CLog::textEdited);

    layOut();
    reload();
}

// Creates a picker with a calendar popup and ties it to reload, as the comment inside describes.
QDateEdit* CLog::makeDateEdit(const char* name) {
    auto* edit = new QDateEdit(QDate::currentDate(), this);
    edit->setObjectName(name);
    edit->setDisplayFormat("yyyy-MM-dd");
    edit->setCalendarPopup(true);
    // The list follows the pickers when a calendar closes, and when a date
    // typed in has been finished.
    edit->calendarWidget()->window()->installEventFilter(this);
    // Also fires for a date typed in; datesEdited reloads only on a real change.
    connect(edit, &QDateEdit::editingFinished, this, &CLog::datesEdited);
    return edit;
}

// Places the row left to right. When the view is too narrow, each gap and width gives up the same
// fraction of what it can spare. For example, with spare 500 and excess 100, a gap of 20 gives up
// (20-4)*100/500 = 3 px and a width of 220 with least 170 gives up 10 px.
void CLog::layOutFilterRow() {
    int natural = kRowMarginRight;
    int spare = 0;  // what the controls and gaps may give up
    for (const RowSlot& slot : row_) {
        natural += slot.gap + slot.width;
        // Gaps never shrink below 4 px, and controls never below their least.
        spare += std::max(0, slot.gap - 4) + std::max(0, slot.width - slot.least);
    }
    // Each control and gap gives up the same share of what it can spare;
    // the last control, the text to find, takes what is left over either way.
    const int excess = std::clamp(natural - width(), 0, spare);
    int x = 0;
    for (std::size_t i = 0; i < row_.size(); ++i) {
        const RowSlot& slot = row_[i];
        const auto squeezed = [&](int value, int least) {
            const int room = std::max(0, value - least);
            // Integer division rounds each share down, so the shares can sum short of excess; the
            // last control absorbs the rest.
            return value - (spare > 0 ? room * excess / spare : 0);
        };
        x += squeezed(slot.gap, 4);
        int w = squeezed(slot.width, slot.least);
        // The last control reaches to the right margin, and never below its least.
        if (i + 1 == row_.size()) w = std::max(slot.least, width() - kRowMarginRight - x);
        const bool label = qobject_cast<QLabel*>(slot.widget) != nullptr;
        // Labels are 22 px tall at y 17, other controls 26 px at y 15; both are centred on y 28.
        slot.widget->setGeometry(x, label ? 17 : 15, w, label ? 22 : 26);
        x += w;
    }
}

// Reads the controls as they are now, unlike shown_filter_, which holds the filter last applied.
LogFilter CLog::currentFilter() const {
    return LogFilterFor(type_->currentIndex(), filter_->isChecked(), Day(start_->date()),
                        Day(end_->date()));
}

// Other messages are ignored. The table is rebuilt before reload, so reload reads the new rows.
void CLog::notify(WindowMessage message, intptr_t) {
    if (message != WM_HOST_LOG_RECEIVED) return;
    rebuildTable();
    reload();
}

// The log and the fitted equipment are copied under the model lock, so decoding runs after the
// lock is released.
void CLog::rebuildTable() {
    std::vector<uint8_t> host_log;
    HostConfig host_config;
    {
        auto lock = services_.model.Lock();
        host_log = services_.model.live.host_log;
        host_config = services_.model.live.host_config;
    }
    const std::vector<LogRow> rows = DecodeHostLog(host_log, host_config);
    // ReplaceLog also adds what is new to the history.
    if (ReplaceLog(services_.database, rows) != DbStatus::kOk) reportDatabaseError();
}

// The box is set first, so a call from outside keeps "Show:" in step. The view changes only on a
// real change of source, but reload runs every time.
void CLog::setSource(LogSource source) {
    source_box_->setCurrentIndex(static_cast<int>(source));
    if (source != source_) {
        source_ = source;
        // The journal has no event type, and the host log is not searched.
        type_->setEnabled(source != LogSource::kJournal);
        text_->setEnabled(source != LogSource::kHostLog);
        list_->setVisible(source == LogSource::kHostLog);
        // The listing left behind gives up the pages it holds.
        if (auto* left = qobject_cast<PagedRowsModel*>(pages_->model())) left->restart({});
        if (source == LogSource::kHostLog) {
            pages_->hide();
        } else {
            // The view makes a selection model for every model it is given.
            QItemSelectionModel* old_selection = pages_->selectionModel();
            const bool journal = source == LogSource::kJournal;
            pages_->setModel(journal ? journal_ : history_);
            // setModel leaves the previous selection model in place, so it is deleted here once
            // the new one exists.
            delete old_selection;
            if (journal) {
                // A list given a new model has lost its widths, so each switch sets them again.
                SetColumnWidths(pages_, kJournalListColumns);
            } else {
                SetColumnWidths(pages_, kLogListColumns);
            }
            pages_->show();
        }
    }
    reload();
}

// Stops a pending pause, so the timer does not reload a second time. The dates and filter recorded
// here are what datesEdited, textEdited and listing() compare with or report.
void CLog::reload() {
    text_pause_->stop();
    shown_start_ = start_->date();
    shown_end_ = end_->date();
    shown_filter_ = {currentFilter(), {}};
    if (source_ == LogSource::kHostLog) {
        // Rows are shown even when the load fails, and the error box follows.
        const LogRows result = LoadLog(services_.database, shown_filter_.log);
        showRows(result.rows);
        if (result.status != DbStatus::kOk) reportDatabaseError();
        return;
    }
    shown_filter_.text = text_->text().toStdString();
    // The journal listing drops the event type.
    if (source_ == LogSource::kJournal) shown_filter_.log.event_type.reset();
    PagedRowsModel* model = source_ == LogSource::kJournal ? journal_ : history_;
    // A new listing starts at its top.
    pages_->scrollToTop();
    // restart drops the rows held; the tree view asks for the first page at its next layout.
    model->restart(ListingFetch(services_.database, listing()));
}

// Reloads only when the typed text differs from the text last applied, so the pause and
// editingFinished together cause one reload.
void CLog::textEdited() {
    text_pause_->stop();
    if (source_ != LogSource::kHostLog && text_->text().toStdString() != shown_filter_.text) {
        reload();
    }
}

// Updates are off while the list is cleared and all items are added in one call, so it repaints
// once.
void CLog::showRows(const std::vector<LogRow>& rows) {
    list_->setUpdatesEnabled(false);
    list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const LogRow& row : rows) {
        items.append(new QTreeWidgetItem(QStringList{
            QString::fromStdString(row.order), QString::fromStdString(row.calendar),
            QString::fromStdString(row.event_type), QString::fromStdString(row.event_context)}));
    }
    list_->addTopLevelItems(items);
    list_->setUpdatesEnabled(true);
}

// Only an OK answer continues. The list and the table are cleared, and the command is queued even
// when clearing the table fails.
void CLog::emptyAllLog() {
    const BoxAnswer answer =
        services_.prompter.Ask({"You sure you want to delete all of the records system?",
                                "QAVO system log", BoxButtons::kOkCancel});
    if (answer != BoxAnswer::kOk) return;
    list_->clear();
    if (ClearLog(services_.database) != DbStatus::kOk) reportDatabaseError();
    // Nobody waits for the host's answer.
    Job job;
    // LOG_COMMAND with job_param 1 is the request sent to the host.
    job.job_op = LOG_COMMAND;
    job.job_param = 1;
    QueueCommand(services_, job);
}

void CLog::reportDatabaseError() {
    services_.prompter.Ask({kDatabaseErrorText, kAppTitle, BoxButtons::kOk});
}

// A calendar close has already reloaded with the same dates, so an editingFinished that follows
// changes nothing.
void CLog::datesEdited() {
    if (start_->date() != shown_start_ || end_->date() != shown_end_) reload();
}

// The Hide of either popup reloads without comparing dates; the event is then passed on unchanged.
bool CLog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && (watched == start_->calendarWidget()->window() ||
                                          watched == end_->calendarWidget()->window())) {
        reload();
    }
    return ConsoleView::eventFilter(watched, event);
}

void CLog::resizeEvent(QResizeEvent* event) {
    ConsoleView::resizeEvent(event);
    layOut();
}

void CLog::layOut() {
    layOutFilterRow();
    // The height is kept at zero or more when the view is shorter than the filter row.
    const QRect below(0, kFilterRowHeight, width(), std::max(0, height() - kFilterRowHeight));
    list_->setGeometry(below);
    pages_->setGeometry(below);
}

void CLog::contextMenuEvent(QContextMenuEvent* event) {
    menu_->popup(event->globalPos());
    event->accept();
}

void CLog::keyPressEvent(QKeyEvent* event) {
    // Enter, Return and Escape are consumed here; other keys go to the base view.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();  // a form has no default button to press
            return;
        default:
            ConsoleView::keyPressEvent(event);
    }
}

}  // namespace qavo
