#pragma once

#include <QDate>
#include <vector>

#include "app/console_services.h"
#include "persistence/log_listing.h"
#include "persistence/log_table.h"
#include "ui/console_view.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QTimer;
class QTreeView;
class QTreeWidget;

namespace qavo {

class PagedRowsModel;

// The host's event log: the copy kept in the table `log`, filtered by event
// type and by whole days. A complete log from the host replaces the table.
// "Show:" turns the view to the event history or the operator journal
// instead, listed page by page as the operator scrolls, with the same
// filters and the text of "Find:" besides (the journal has no event type).
class CLog : public ConsoleView {
    Q_OBJECT
  public:
    explicit CLog(ConsoleServices& services, QWidget* parent = nullptr);

    int viewId() const override { return kLogView; }
    // WM_HOST_LOG_RECEIVED: the table is rebuilt from the host log area, and
    // what the view lists is loaded again.
    void notify(WindowMessage message, intptr_t wparam) override;

    // The context menu (its one entry: "Reflash").
    QMenu* contextMenu() const { return menu_; }
    // The rows of the table `log` that the filter controls select now.
    LogFilter currentFilter() const;

    // What the view lists: the source, and the filter of the rows listed
    // (as last applied; a text still being typed is left out).
    LogSource source() const { return source_; }
    LogListing listing() const { return {source_, shown_filter_}; }
    HistoryFilter historyFilter() const { return shown_filter_; }
    JournalFilter journalFilter() const { return JournalFilterOf(shown_filter_); }

  public slots:
    // Clears the table and the list and asks the host to clear its log,
    // once the operator confirms. The history and the journal stay.
    void emptyAllLog();
    // Lists what the source and the filter controls select.
    void reload();
    // Shows `source` with the filters as they are.
    void setSource(LogSource source);

  signals:
    // The context menu's "Reflash": the main window asks the host for its log.
    void reflashRequested();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A control of the filter row: the room before it, its width, and the
    // least it gives up to when the view is too narrow for the whole row.
    struct RowSlot {
        QWidget* widget;
        int gap;
        int width;
        int least;
    };

    QDateEdit* makeDateEdit(const char* name);
    void layOut();
    void layOutFilterRow();
    void rebuildTable();
    void showRows(const std::vector<LogRow>& rows);
    void reportDatabaseError();
    void datesEdited();
    void textEdited();

    ConsoleServices& services_;
    QComboBox* type_ = nullptr;
    QCheckBox* filter_ = nullptr;
    QDateEdit* start_ = nullptr;
    QDateEdit* end_ = nullptr;
    QComboBox* source_box_ = nullptr;
    QLineEdit* text_ = nullptr;
    QTimer* text_pause_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QTreeView* pages_ = nullptr;
    PagedRowsModel* history_ = nullptr;
    PagedRowsModel* journal_ = nullptr;
    QMenu* menu_ = nullptr;
    std::vector<RowSlot> row_;
    LogSource source_ = LogSource::kHostLog;
    // The dates of the pickers when the list was last loaded.
    QDate shown_start_;
    QDate shown_end_;
    // The filter of the history or journal rows listed.
    HistoryFilter shown_filter_;
};

}  // namespace qavo
