/*
 * Builds the navigation dock: a toolbar with a Properties button above a tree made from the kItems
 * table. Each item carries its NavItem value, so a selection can be turned back into an item, and
 * items_ indexes the items by NavItem once the constructor has filled it. Every change of the
 * current item, whether by click, by select or by the context menu, goes through onSelected.
 * onSelected asks DecideNavigation and acts through the hooks. After construction, only the STATE
 * item's icon changes, through setStateFault.
 */
#include "shell/file_view.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qavo {

namespace {

// One tree row: the NavItem it stands for, its text (passed through tr) and its icon's resource
// name.
struct ItemDef {
    NavItem item;
    const char* text;
    const char* icon;
    NavItem parent;  // itself for a top-level item
};

// Order matters: each top-level row must come before its sub-items, because the constructor looks
// up a sub-item's parent in items_ as the rows are made.
const ItemDef kItems[] = {
    {NavItem::kControl, "CONTROL", "nav00_control", NavItem::kControl},
    {NavItem::kState, "STATE", "nav01_state", NavItem::kState},
    {NavItem::kConfig, "SYSTEM CONFIGURATION", "nav02_config", NavItem::kConfig},
    {NavItem::kEquipment, "Equipment parameter", "nav03_equipment", NavItem::kConfig},
    {NavItem::kFireMode, "Fire mode", "nav04_fire", NavItem::kConfig},
    {NavItem::kGroup, "Group", "nav05_group", NavItem::kConfig},
    {NavItem::kAudioPriority, "Audio priority", "nav06_priority", NavItem::kConfig},
    {NavItem::kLog, "LOG", "nav07_log", NavItem::kLog},
    {NavItem::kOther, "OTHER", "nav08_other", NavItem::kOther},
    {NavItem::kUserPassword, "User and password", "nav09_user", NavItem::kOther},
    {NavItem::kSystemTiming, "QAVO system timing", "nav11_timing", NavItem::kOther},
    {NavItem::kImpedance, "Impedance Sensitivity", "nav12_impedance", NavItem::kOther},
};

QIcon Icon(const char* name) {
    return QIcon(QString(":/shell/%1.svg").arg(name));
}

}  // namespace

CFileView::CFileView(Hooks hooks, QWidget* parent)
    : QDockWidget(tr("System Control & Config"), parent),
      hooks_(std::move(hooks)),
      state_icon_(Icon("nav01_state")),
      state_fault_icon_(Icon("nav10_state_fault")) {
    setObjectName("navigationPane");
    setWindowIcon(Icon("nav02_config"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(1, 0, 1, 1);
    layout->setSpacing(0);

    auto* bar = new QToolBar(body);
    bar->setObjectName("navigationToolBar");
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    QAction* properties = bar->addAction(Icon("nav08_other"), tr("Properties"));
    properties->setObjectName("properties");
    properties->setToolTip(tr("Properties"));
    connect(properties, &QAction::triggered, this, &CFileView::toggleProperties);
    layout->addWidget(bar);

    tree_ = new QTreeWidget(body);
    tree_->setObjectName("navigationTree");
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setIconSize(QSize(32, 32));
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setStyleSheet("QTreeWidget { font-size: 10pt; }");
    for (const ItemDef& def : kItems) {
        QTreeWidgetItem* item;
        if (def.parent == def.item) {
            item = new QTreeWidgetItem(tree_);
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
        } else {
            // For example, "Fire mode" names kConfig, which was stored in items_ three rows
            // earlier, so it hangs under SYSTEM CONFIGURATION.
            item = new QTreeWidgetItem(items_[static_cast<int>(def.parent)]);
        }
        item->setText(0, tr(def.text));
        // STATE takes the stored icon, so that setStateFault can swap between the two images made
        // once.
        item->setIcon(0, def.item == NavItem::kState ? state_icon_ : Icon(def.icon));
        // The NavItem value kept here is what selected and onSelected read back.
        item->setData(0, Qt::UserRole, static_cast<int>(def.item));
        items_[static_cast<int>(def.item)] = item;
    }
    tree_->collapseAll();
    layout->addWidget(tree_);
    setWidget(body);
    setMinimumWidth(230);

    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { onSelected(current); });
    connect(tree_, &QTreeWidget::customContextMenuRequested, this, &CFileView::showMenu);
    // The connections are made first, so this opening selection goes through onSelected like a
    // user's click.
    tree_->setCurrentItem(item(NavItem::kControl));
}

void CFileView::select(NavItem target) {
    tree_->setCurrentItem(item(target));
}

NavItem CFileView::selected() const {
    QTreeWidgetItem* current = tree_->currentItem();
    return current ? static_cast<NavItem>(current->data(0, Qt::UserRole).toInt())
                   : NavItem::kControl;
}

void CFileView::setStateFault(bool fault) {
    if (fault == state_fault_) return;
    state_fault_ = fault;
    item(NavItem::kState)->setIcon(0, fault ? state_fault_icon_ : state_icon_);
}

void CFileView::toggleProperties() {
    // Each branch flips on its own: if one is open and the other closed, they swap rather than
    // both opening.
    for (NavItem branch : {NavItem::kConfig, NavItem::kOther}) {
        QTreeWidgetItem* i = item(branch);
        i->setExpanded(!i->isExpanded());
    }
}

void CFileView::onSelected(QTreeWidgetItem* current) {
    if (!current) return;
    const auto chosen = static_cast<NavItem>(current->data(0, Qt::UserRole).toInt());
    NavDecision d = DecideNavigation(chosen, true, hooks_.logged_in(), in_config_view_);
    // select changes the current item and so runs onSelected again for CONTROL; returning here
    // keeps the chosen item's view and dialog from following.
    if (d.snap_to_control) {
        select(NavItem::kControl);
        return;
    }
    // The view switches before the dialog opens, and the reselect comes last, after the dialog
    // call returns.
    if (d.switch_view) hooks_.switch_view(*d.switch_view);
    if (d.open_dialog) hooks_.open_dialog(chosen);
    if (d.reselect) select(*d.reselect);
}

void CFileView::showMenu(const QPoint& pos) {
    // A right-click on an item makes it current first, which runs onSelected just as a left click
    // would.
    if (QTreeWidgetItem* under = tree_->itemAt(pos)) tree_->setCurrentItem(under);
    tree_->setFocus();
    QMenu menu(this);
    for (const char* text : {"&Open", "Open &With....", "&Compile"})
        menu.addAction(tr(text));
    menu.addAction(tr("Cu&t") + "\tCtrl+X");
    menu.addAction(tr("&Copy") + "\tCtrl+C");
    menu.addAction(tr("&Remove"));
    menu.addSeparator();
    menu.addAction(tr("&Properties..."), this, &CFileView::toggleProperties);
    // pos is in viewport coordinates; exec shows the menu there and returns once it closes.
    menu.exec(tree_->viewport()->mapToGlobal(pos));
}

}  // namespace qavo
