#pragma once

#include <QWidget>
#include <vector>

#include "console/band_logic.h"

class QLabel;

namespace qavo {

// Bands across the width of a view, one under the other, each in the
// colours of its kind with large bold text. Hidden while there is none.
class BandStack : public QWidget {
    Q_OBJECT
  public:
    explicit BandStack(QWidget* parent = nullptr);

    // Shows `bands`; true when they differ from those shown before.
    bool setBands(const std::vector<Band>& bands);
    const std::vector<Band>& bands() const { return bands_; }
    // The label of the band of `kind`, nullptr while none is shown. Its
    // object name is the kind's: "emergencyBand", "linkLostBand",
    // "layoutMismatchBand", "outOfSightBand".
    QLabel* band(BandKind kind) const;
    // The height the bands take at `width`; 0 while there is none.
    int heightFor(int width) const;

  private:
    std::vector<Band> bands_;
    std::vector<QLabel*> labels_;
};

}  // namespace qavo
