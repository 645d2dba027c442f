#include "console/state_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "app/user_session.h"
#include "console/band_stack.h"
#include "console/host_st.h"
#include "ui/report_list.h"
#include "widgets/grid_delegate.h"

namespace qavo {
namespace {

// `text` without as many of its leading blanks as it takes to fit in
// `width` pixels. The blanks only move a label towards the middle of its
// column; in a wide font they would push the label itself out of sight.
QString FitPadding(QString text, const QFontMetrics& metrics, int width) {
    while (text.startsWith(QLatin1Char(' ')) && metrics.horizontalAdvance(text) > width)
        text.remove(0, 1);
    return text;
}

// Grid lines, labels that give up leading blanks to fit their cell, and
// details whose fault values stand out: the fault colour, bold.
class FittingGridDelegate : public GridDelegate {
  public:
    using GridDelegate::GridDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The cell without its text, then the text piece by piece.
        GridDelegate::paint(painter, option, index);
        const QVariantList pieces = index.data(CState::kPiecesRole).toList();
        if (pieces.isEmpty()) return;
        QStyleOptionViewItem opt = option;
        QStyledItemDelegate::initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget)
                               .adjusted(margin, 0, -margin, 0);
        const bool selected = (opt.state & QStyle::State_Selected) != 0;
        const QColor plain =
            opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        QFont bold = opt.font;
        bold.setBold(true);

        painter->save();
        painter->setClipRect(text);
        int x = text.left();
        for (const QVariant& entry : pieces) {
            const QVariantList piece = entry.toList();
            if (piece.size() != 2) continue;
            const QString part = piece[0].toString();
            const bool fault = piece[1].toBool();
            const QFont& font = fault ? bold : opt.font;
            painter->setFont(font);
            painter->setPen(fault && !selected ? FaultColour() : plain);
            const QRect room(x, text.top(), std::max(text.right() - x + 1, 0), text.height());
            painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part);
            x += QFontMetrics(font).horizontalAdvance(part);
            if (x > text.right()) break;
        }
        painter->restore();
    }

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->rect.isEmpty()) return;  // sizing, not painting
        // A detail in pieces is painted by paint() itself.
        if (index.data(CState::kPiecesRole).isValid()) {
            option->text.clear();
            return;
        }
        const QWidget* widget = option->widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, option, widget);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        option->text = FitPadding(option->text, option->fontMetrics, text.width() - 2 * margin);
    }

  private:
    static QColor FaultColour() { return {kFaultColour.r, kFaultColour.g, kFaultColour.b}; }
};

// The list's header, whose labels give up leading blanks as the cells do.
class FittingHeader : public QHeaderView {
  public:
    using QHeaderView::QHeaderView;

  protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int section) const override {
        QHeaderView::initStyleOptionForIndex(option, section);
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
        option->text =
            FitPadding(option->text, option->fontMetrics, sectionSize(section) - 2 * margin);
    }
};

}  // namespace

CState::CState(ConsoleServices& services, QWidget* parent)
    : ConsoleView(parent), services_(services) {
    setObjectName("stateView");
    images_ = {QIcon(QStringLiteral(":/console/state_ok.svg")),
               QIcon(QStringLiteral(":/console/state_fault.svg"))};

    list_ = new ReportList(this);
    list_->setObjectName("stateList");
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMouseTracking(true);  // hot tracking
    list_->setAttribute(Qt::WA_Hover);
    list_->setIconSize(QSize(16, 16));
    list_->setItemDelegate(new FittingGridDelegate(list_));
    QHeaderView* plain = list_->header();
    auto* header = new FittingHeader(Qt::Horizontal, list_);
    header->setStretchLastSection(plain->stretchLastSection());
    header->setSectionsMovable(plain->sectionsMovable());
    header->setDefaultAlignment(plain->defaultAlignment());
    // Beyond the last column the header shows the list's grey, not the window's.
    QPalette header_pal = header->palette();
    header_pal.setColor(QPalette::Window, list_->palette().color(QPalette::Base));
    header->setPalette(header_pal);
    list_->setHeader(header);  // deletes the plain header
    list_->setColumnCount(2);
    list_->setHeaderLabels({kStateIdHeader, kStateDetailHeader});
    list_->header()->setSectionResizeMode(QHeaderView::Interactive);
    list_->setColumnWidth(0, kStateIdColumnWidth);
    list_->setColumnWidth(1, kStateDetailColumnWidth);

    bands_ = new BandStack(this);
    bands_->setObjectName("stateBands");

    // The list covers the whole view, below the bands while there are any.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bands_);
    layout->addWidget(list_);

    host_dialog_ = new CHostSt(services_, this);

    connect(list_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { openHostDialog(index.row()); });

    // The main window tells no view when the link comes or goes: the bands
    // look for themselves.
    auto* band_timer = new QTimer(this);
    connect(band_timer, &QTimer::timeout, this, &CState::refreshBands);
    band_timer->start(1000);

    rebuild();
}

CState::~CState() = default;

void CState::notify(WindowMessage message, intptr_t wparam) {
    (void)wparam;
    switch (message) {
        case WM_STATUS_CHANGED:
            if (host_dialog_->isVisible()) host_dialog_->notify(WM_HOST_DETAIL_CHANGED);
            rebuild();
            break;
        case WM_LINK_STATE:
            refreshBands();
            break;
        case WM_HOST_DETAIL_CHANGED:
            if (host_dialog_->isVisible()) host_dialog_->notify(WM_HOST_DETAIL_CHANGED);
            break;
        default:
            break;
    }
}

void CState::refreshBands() {
    StateSnapshot snapshot;
    {
        auto lock = services_.model.Lock();
        const SystemModel& m = services_.model;
        snapshot = TakeStateSnapshot(m.image, m.confirmed, m.live);
    }
    bands_->setBands(StateBands(snapshot, services_.session.logged_in));
}

void CState::rebuild() {
    StateSnapshot snapshot;
    {
        auto lock = services_.model.Lock();
        const SystemModel& m = services_.model;
        snapshot = TakeStateSnapshot(m.image, m.confirmed, m.live);
    }
    bands_->setBands(StateBands(snapshot, services_.session.logged_in));
    const std::vector<StateRow> rows = BuildStateRows(snapshot);

    // The operator keeps his place in the list across rebuilds.
    const int scrolled = list_->verticalScrollBar()->value();
    list_->setUpdatesEnabled(false);
    list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const StateRow& row : rows) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::fromStdString(row.id_text));
        item->setIcon(0, images_[static_cast<size_t>(row.image)]);
        item->setData(0, kImageRole, static_cast<int>(row.image));
        item->setText(1, QString::fromStdString(row.detail));
        QVariantList pieces;
        for (const TextPiece& piece : row.pieces)
            pieces.append(QVariant(QVariantList{QString::fromStdString(piece.text), piece.fault}));
        item->setData(1, kPiecesRole, pieces);
        items.append(item);
    }
    list_->addTopLevelItems(items);
    list_->verticalScrollBar()->setValue(scrolled);
    list_->setUpdatesEnabled(true);
}

bool CState::openHostDialog(int row) {
    unsigned hosts;
    {
        auto lock = services_.model.Lock();
        hosts = std::min(services_.model.confirmed.hosts, kMaxHosts);
    }
    if (row < 0 || static_cast<unsigned>(row) >= hosts) return false;
    host_dialog_->setHost(static_cast<unsigned>(row));
    host_dialog_->refresh();
    // Modal for the whole application, without a nested event loop: the
    // GUI thread goes on handling notifications while it is shown.
    host_dialog_->setModal(true);
    host_dialog_->show();
    host_dialog_->raise();
    host_dialog_->activateWindow();
    return true;
}

}  // namespace qavo
