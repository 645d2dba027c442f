#pragma once

#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <array>
#include <optional>
#include <vector>

#include "console/control_logic.h"
#include "ui/report_list.h"

namespace qavo {

// The zone list of the control view: one row per host, a zone per cell
// with its state image. A click on a zone cell opens a push button over the
// cell; pressing that button asks the view to send CELL_COMMAND. The zone
// columns share the width so that every zone of a host is in sight; a
// column too narrow for "ZONE 08" shows a shorter text beside the image.
class ZoneList : public ReportList {
    Q_OBJECT
  public:
    // The item data role under which a cell keeps its image index.
    static constexpr int kImageRole = Qt::UserRole + 1;
    // ... and its shorter texts, longest first (a QStringList).
    static constexpr int kShortTextsRole = Qt::UserRole + 2;

    explicit ZoneList(QWidget* parent = nullptr);

    void setImages(const std::array<QIcon, kCellImageCount>& images) { images_ = images; }
    // Empties the list and fills it with `rows`. An open cell button stays
    // open while its cell still shows a zone.
    void setRows(const std::vector<ZoneRow>& rows);

    // The cell button and the cell it covers.
    QPushButton* cellButton() const { return button_; }
    std::optional<CellRef> cellButtonCell() const { return open_; }
    // Writes the button's caption back to its cell and removes the button.
    void closeCellButton();
    // A click on `cell` (nullopt: empty space), as a mouse click would do it.
    void clickCell(std::optional<CellRef> cell);

    // The hosts with a line fault whose rows are not wholly in sight.
    OutOfSight faultsOutOfSight() const;
    // The text a cell shows in its column's present width.
    QString shownText(int row, int column) const;

  signals:
    void cellCommand(int row, int column);
    // The rows in sight, or their faults, may have changed.
    void sightChanged();

  protected:
    bool viewportEvent(QEvent* event) override;

  private:
    bool showsZone(const CellRef& cell) const;
    void openCellButton(const CellRef& cell);
    void placeCellButton();

    std::array<QIcon, kCellImageCount> images_;
    std::vector<bool> row_faults_;
    QPointer<QPushButton> button_;
    std::optional<CellRef> open_;
};

}  // namespace qavo
