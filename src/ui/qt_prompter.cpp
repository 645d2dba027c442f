/*
 * Bridges the console's box and file requests to Qt widgets. Ask runs a modal QMessageBox through
 * GuiDispatch and waits for the answer. Tell posts a box that blocks no thread. Pick runs a file
 * dialog directly on the calling thread. Helpers map the console's button, icon and answer enums
 * to Qt's, and a QPointer parent turns null once the main window is destroyed.
 */
#include "ui/qt_prompter.h"

#include <QFileDialog>
#include <QMessageBox>

namespace qavo {

namespace {

QMessageBox::StandardButtons ButtonsOf(BoxButtons b) {
    switch (b) {
        case BoxButtons::kOk:
            return QMessageBox::Ok;
        case BoxButtons::kOkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case BoxButtons::kYesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case BoxButtons::kYesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case BoxButtons::kRetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
        case BoxButtons::kAbortRetryIgnore:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    // Reached only for a value outside the named cases; it falls back to a plain OK box.
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(BoxIcon i) {
    switch (i) {
        case BoxIcon::kError:
            return QMessageBox::Critical;
        case BoxIcon::kWarning:
            return QMessageBox::Warning;
        case BoxIcon::kInformation:
            return QMessageBox::Information;
        case BoxIcon::kQuestion:
            return QMessageBox::Question;
        case BoxIcon::kNone:
            break;
    }
    return QMessageBox::NoIcon;
}

// Any button not listed, OK among them, maps to kOk.
BoxAnswer AnswerOf(int button) {
    switch (button) {
        case QMessageBox::Cancel:
            return BoxAnswer::kCancel;
        case QMessageBox::Yes:
            return BoxAnswer::kYes;
        case QMessageBox::No:
            return BoxAnswer::kNo;
        case QMessageBox::Abort:
            return BoxAnswer::kAbort;
        case QMessageBox::Retry:
            return BoxAnswer::kRetry;
        case QMessageBox::Ignore:
            return BoxAnswer::kIgnore;
        default:
            return BoxAnswer::kOk;
    }
}

}  // namespace

BoxAnswer QtPrompter::Ask(const BoxRequest& request) {
    // Captured by reference and written on the GUI thread before RunAndWait reports that the work
    // ran.
    BoxAnswer answer = BoxAnswer::kCancel;
    const bool shown = dispatch_.RunAndWait([&] {
        QMessageBox box(IconOf(request.icon), QString::fromStdString(request.caption),
                        QString::fromStdString(request.text), ButtonsOf(request.buttons),
                        parent_.data());
        if (request.foreground) {
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
        }
        // exec runs a nested event loop, so the asking thread stays blocked in RunAndWait until
        // the operator answers.
        answer = AnswerOf(box.exec());
    });
    // A box that can no longer be shown (the console is closing) counts as Cancel.
    return shown ? answer : BoxAnswer::kCancel;
}

void QtPrompter::Tell(const BoxRequest& request) {
    // The request is copied into the lambda because Tell returns before the box is built.
    dispatch_.Post([this, request] {
        auto* box =
            new QMessageBox(IconOf(request.icon), QString::fromStdString(request.caption),
                            QString::fromStdString(request.text), QMessageBox::Ok, parent_.data());
        box->setAttribute(Qt::WA_DeleteOnClose);
        if (request.foreground) box->setWindowFlag(Qt::WindowStaysOnTopHint);
        // open() shows the box without a nested loop; with a parent it is window modal.
        box->open();
    });
}

std::optional<std::string> QtFilePicker::Pick(const FileRequest& request) {
    // "Binary file(*.bin)|*.bin" becomes Qt's "Binary file(*.bin)".
    QString filter = QString::fromStdString(request.filter);
    // Only the text before the first '|' is kept; a filter without '|' passes whole.
    filter = filter.section('|', 0, 0);
    QFileDialog dialog(parent_.data());
    dialog.setNameFilter(filter);
    dialog.setAcceptMode(request.mode == FileRequest::Mode::kSave ? QFileDialog::AcceptSave
                                                                  : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mode == FileRequest::Mode::kSave ? QFileDialog::AnyFile
                                                                : QFileDialog::ExistingFile);
    if (!request.default_suffix.empty()) {
        dialog.setDefaultSuffix(QString::fromStdString(request.default_suffix));
    }
    // The option is cleared only when hide_read_only is set; otherwise the dialog's default
    // stands.
    if (request.hide_read_only) dialog.setOption(QFileDialog::ReadOnly, false);
    // The console asks itself where replacing a file needs a question.
    if (request.mode == FileRequest::Mode::kSave) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    if (!request.initial_name.empty())
        dialog.selectFile(QString::fromStdString(request.initial_name));
    // Cancel, or an accepted dialog with no file, gives nullopt; otherwise the first selected path
    // is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace qavo
