/*
 * Helpers that give the user dialogs a shared look: a grey, filled window background and shaded
 * buttons with a 16-pixel icon on the left.
 */
#include "ui/user_dialog_look.h"

#include <QIcon>
#include <QPalette>

#include "widgets/shade_button.h"

namespace qavo {

void SetUserDialogBackground(QDialog* dialog) {
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, QColor(153, 153, 153));
    dialog->setPalette(palette);
    // Auto-fill makes the dialog paint the palette's Window colour as its background.
    dialog->setAutoFillBackground(true);
}

ShadeButton* MakeUserDialogButton(const QString& text, const QString& icon,
                                  const QString& object_name, QWidget* parent) {
    auto* button = new ShadeButton(text, parent);
    button->setObjectName(object_name);
    button->setTint(QColor(214, 218, 226));
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(16, 16));
    // With auto-default off, focusing a button does not make it the Enter button. The dialogs pick
    // their default with setDefault.
    button->setAutoDefault(false);
    return button;
}

}  // namespace qavo
