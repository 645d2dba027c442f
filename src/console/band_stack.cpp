/*
 * Keeps a vertical stack of coloured, bold, centred labels in step with a list of bands, one label
 * per band and in the same order, so that band(kind) can find a label by its band's index.
 * setBands rebuilds every label only when the list differs from the one shown, and heightFor lets
 * the owner learn the stack's height before placing it.
 */
#include "console/band_stack.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace qavo {
namespace {

// Maps each kind to the object name its label gets; kOutOfSight, and any value outside the enum,
// fall through to "outOfSightBand".
const char* ObjectName(BandKind kind) {
    switch (kind) {
        case BandKind::kEmergency:
            return "emergencyBand";
        case BandKind::kLinkLost:
            return "linkLostBand";
        case BandKind::kLayoutMismatch:
            return "layoutMismatchBand";
        case BandKind::kOutOfSight:
            break;
    }
    return "outOfSightBand";
}

QString Rgb(const TextColour& c) {
    return QStringLiteral("rgb(%1,%2,%3)").arg(c.r).arg(c.g).arg(c.b);
}

}  // namespace

// No margins and no spacing, so the stack is exactly as tall as its labels; it starts hidden
// because it holds no band yet.
BandStack::BandStack(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    hide();
}

bool BandStack::setBands(const std::vector<Band>& bands) {
    // An unchanged list leaves the labels alone and returns false, which callers use to skip
    // laying out again.
    if (bands == bands_) return false;
    bands_ = bands;
    for (QLabel* label : labels_)
        delete label;
    labels_.clear();
    for (const Band& band : bands_) {
        auto* label = new QLabel(QString::fromStdString(band.text), this);
        label->setObjectName(ObjectName(band.kind));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        // A style sheet of its own: the main window's style sheet would
        // otherwise keep a palette from reaching the label.
        const int points =
            std::max(font().pointSize(), 9) + (band.kind == BandKind::kEmergency ? 5 : 2);
        // The point size is the widget font's, but at least 9, plus 5 for an emergency band or 2
        // for the others: a 10 pt font gives 15 pt emergency text and 12 pt for the rest.
        label->setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: %2; font-weight: bold; "
                           "font-size: %3pt; padding: 3px 8px; }")
                .arg(Rgb(band.background), Rgb(band.foreground))
                .arg(points));
        layout()->addWidget(label);
        // A label added to a stack on screen would only show later, and
        // would take no room until then.
        label->show();
        labels_.push_back(label);
    }
    // Hidden when empty, so an empty stack takes no room; updateGeometry lets the parent see the
    // new size hint.
    setVisible(!bands_.empty());
    updateGeometry();
    return true;
}

QLabel* BandStack::band(BandKind kind) const {
    for (size_t i = 0; i < bands_.size(); ++i) {
        // labels_ was built in the same order as bands_, so index i of one matches index i of the
        // other; with two bands of one kind, the first wins.
        if (bands_[i].kind == kind) return labels_[i];
    }
    return nullptr;
}

int BandStack::heightFor(int width) const {
    if (bands_.empty()) return 0;
    // The labels wrap, so their height can depend on the width; the layout's height for that width
    // is used when it offers one, else its size hint.
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                         : layout()->totalSizeHint().height();
}

}  // namespace qavo
