#pragma once

#include <QDialog>
#include <memory>

#include "app/console_services.h"
#include "editors/audio_pri_logic.h"
#include "widgets/cell_editor.h"

class QComboBox;
class QTableWidget;

namespace qavo {

// "QAVO System Audio Priority Assignment": edits block 5 on a working copy.
// It shows what AudioPriLogic answers and forwards the operator's choices:
// the host list, double clicks and clicks in the source list, whose
// PRIORITY cells take their rank from a drop-down list opened over the
// cell. "OK" stores the copy, "Application" stores and sends it, "Cancel"
// asks before giving up a changed copy. Open it with openEditor(): modal,
// without a nested event loop.
class CAudioPri : public QDialog {
    Q_OBJECT
  public:
    explicit CAudioPri(ConsoleServices& services, QWidget* parent = nullptr);
    ~CAudioPri() override;

    // Takes a fresh working copy from the image and shows host 01; then opens.
    void openEditor();

    const AudioPriLogic& logic() const { return *logic_; }
    QComboBox* hostList() const { return host_list_; }
    QTableWidget* sourceList() const { return table_; }
    CellEditor& cellEditor() { return cell_; }

    void reject() override;  // "Cancel" and the close box

  public slots:
    // The operator's double click and click on a cell of the source list, or
    // outside the rows (-1, -1).
    void onCellDoubleClicked(int row, int column);
    void onCellClicked(int row, int column);

  private:
    void buildLayout();
    // The host list and the rows as the logic has them; a list the logic
    // closed is removed.
    void showView();
    void layColumns();
    void onApplication();
    void onOk();

    ConsoleServices& services_;
    std::unique_ptr<AudioPriLogic> logic_;
    QComboBox* host_list_ = nullptr;
    QTableWidget* table_ = nullptr;
    CellEditor cell_;
};

}  // namespace qavo
