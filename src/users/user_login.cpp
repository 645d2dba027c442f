/*
 * Builds the "User Login" dialog: blue labels in a grid beside the name field, filled with
 * shown_user, and a masked password field, above OK and Cancel. OK is the default button, so Enter
 * in either field accepts. accept copies both fields into the session before the dialog closes;
 * Cancel leaves the session as it was.
 */
#include "users/user_login.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "ui/user_dialog_look.h"
#include "widgets/shade_button.h"

namespace qavo {
namespace {

// The blue comes from WindowText in each label's own palette, so only these labels change colour.
QLabel* BlueLabel(const QString& text, const QString& object_name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(object_name);
    label->setFont(QFont("Arial", 10));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    return label;
}

}  // namespace

CUserLogin::CUserLogin(UserSession& session, const QString& shown_user, QWidget* parent)
    : QDialog(parent), session_(session) {
    setWindowTitle("User Login");
    SetUserDialogBackground(this);

    user_edit_ = new QLineEdit(shown_user, this);
    user_edit_->setObjectName("userNameEdit");
    password_edit_ = new QLineEdit(this);
    password_edit_->setObjectName("passwordEdit");
    password_edit_->setEchoMode(QLineEdit::Password);

    auto* fields = new QGridLayout;
    fields->addWidget(BlueLabel("User name:", "userNameLabel", this), 0, 0);
    fields->addWidget(user_edit_, 0, 1);
    fields->addWidget(BlueLabel("Password:", "passwordLabel", this), 1, 0);
    fields->addWidget(password_edit_, 1, 1);

    ShadeButton* ok = MakeUserDialogButton("OK", kOkIcon, "okButton", this);
    // As the default button, OK is pressed by Enter in either field.
    ok->setDefault(true);
    ShadeButton* cancel = MakeUserDialogButton("Cancel", kCancelIcon, "cancelButton", this);
    connect(ok, &QPushButton::clicked, this, &CUserLogin::accept);
    connect(cancel, &QPushButton::clicked, this, &CUserLogin::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Focus starts in the password field, so when the name is already filled in the operator can
    // type the password at once.
    password_edit_->setFocus();
}

void CUserLogin::accept() {
    // Both fields are stored before QDialog::accept, so they are in the session when exec returns.
    session_.entered_password = password_edit_->text().toStdString();
    session_.entered_user = user_edit_->text().toStdString();
    QDialog::accept();
}

}  // namespace qavo
