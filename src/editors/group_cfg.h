#pragma once

#include <QDialog>
#include <memory>

#include "app/console_services.h"
#include "editors/group_cfg_logic.h"
#include "widgets/cell_editor.h"

class QTableWidget;

namespace qavo {

class CGrpSel;

// "QAVO System Grouping Configuration": the groups in use with their names
// (edited in place) and zones (edited in the selector). It shows what
// GroupCfgLogic answers; "OK" stores the copy, "Application" stores and
// sends it, "Cancel" asks before giving up a changed copy. Open it with
// openEditor(): modal, without a nested event loop.
class CGroupCfg : public QDialog {
    Q_OBJECT
  public:
    explicit CGroupCfg(ConsoleServices& services, QWidget* parent = nullptr);
    ~CGroupCfg() override;

    // Takes a fresh working copy from the image with the console's code
    // page of the moment; then opens.
    void openEditor();

    const GroupCfgLogic& logic() const { return *logic_; }
    CGrpSel* selector() const { return selector_; }
    QTableWidget* table() const { return table_; }
    CellEditor& cellEditor() { return cell_; }

    void reject() override;  // "Cancel" and the close box

  public slots:
    void onCellClicked(int row, int column);
    void onCellDoubleClicked(int row, int column);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void fillTable();
    void showTexts();
    void layColumns();
    std::string typed() const;
    void follow(const GroupCfgOutcome& outcome);
    void onEnter();
    void onApplication();
    void onOk();

    ConsoleServices& services_;
    std::unique_ptr<GroupCfgLogic> logic_;
    CGrpSel* selector_ = nullptr;
    int selector_row_ = -1;
    QTableWidget* table_ = nullptr;
    CellEditor cell_;
};

}  // namespace qavo
