#pragma once

#include <QDialog>

#include "editors/grp_sel_logic.h"

class QTableWidget;

namespace qavo {

// The zones of one group as two lists, "Pending Selection" and "Current
// Selection List". The grouping editor sets its input before every opening
// and opens it without a nested event loop; zonesSelected comes on "OK"
// only, "Cancel" leaves the caller's masks alone.
class CGrpSel : public QDialog {
    Q_OBJECT
  public:
    explicit CGrpSel(QWidget* parent = nullptr);

    void setInput(const GrpSelInput& input);
    // setInput(), then open() (modal, returns at once).
    void openWith(const GrpSelInput& input);
    ZoneMasks selectedZones() const { return logic_.selected_zones(); }

    QTableWidget* pendingList() const { return pending_; }
    QTableWidget* currentList() const { return current_; }

  signals:
    void zonesSelected(const qavo::ZoneMasks& selected_zones);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void fill();
    static std::vector<int> SelectedRows(QTableWidget* list);

    GrpSelLogic logic_;
    QTableWidget* pending_ = nullptr;
    QTableWidget* current_ = nullptr;
};

}  // namespace qavo
