/*
 * Builds the network parameter dialog and relays its controls to NetCardLogic, which decides what
 * each list choice, port edit and "Application" comes to. openDialog loads the logic from the
 * settings in force and fills the controls from logic_.shown(). Closing the adapter list, or
 * leaving a port edit by focus or Enter, hands the current index or text to the logic, and any box
 * it asks for goes to the prompter. apply takes any untaken port typing, gathers all fields and
 * lets the logic return a list of steps plus the settings to commit. run carries those steps out
 * in order and resumes after each pause from a single-shot timer, so no nested event loop is
 * needed. The two typed flags are shared by the edit signals, portLeft and apply.
 */
#include "maintenance/net_card.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "ui/editor_look.h"
#include "widgets/ipv4_edit.h"
#include "widgets/shade_button.h"

namespace qavo {
namespace {

// A drop-down list that tells when its list closes, chosen or not.
class ClosingComboBox final : public QComboBox {
  public:
    using QComboBox::QComboBox;
    // Defaults to an empty callable so hidePopup can call it before the owner has set one.
    std::function<void()> on_closed = [] {};
    void hidePopup() override {
        QComboBox::hidePopup();
        // Runs after the base class has closed the list, whether or not an item was chosen.
        on_closed();
    }
};

}  // namespace

CNetCard::CNetCard(ConsoleServices& services, NetworkSettings& settings, LocalAdapters adapters,
                   QWidget* parent)
    : QDialog(parent),
      services_(services),
      settings_(settings),
      adapters_(std::move(adapters)),
      logic_(services.timings.net_params_wait) {
    setObjectName("netCard");
    setWindowTitle(NetCardLogic::kCaption);
    SetEditorBackground(this);

    auto* list = new ClosingComboBox(this);
    list->setObjectName("adapterList");
    list->setEditable(false);
    list->setFont(QFont("Arial"));
    list->setStyleSheet("QComboBox, QComboBox QAbstractItemView { background: rgb(204,204,255); }");
    // The closing of the popup is what hands the chosen adapter to the logic.
    list->on_closed = [this] { adapterListClosed(); };
    // Keys change the selection without opening the list: taken as well.
    connect(list, &QComboBox::activated, this, [this](int) { adapterListClosed(); });
    adapters_list_ = list;

    console_port_ = new QLineEdit(this);
    console_port_->setObjectName("consolePort");
    host_port_ = new QLineEdit(this);
    host_port_->setObjectName("hostPort");
    // Both port edits get the same wiring: the event filter for focus-out, textEdited to mark
    // typing not yet taken, and Enter to take it at once.
    for (QLineEdit* edit : {console_port_, host_port_}) {
        edit->installEventFilter(this);
        // textEdited fires only for user typing, not for setText, so filling the edits in
        // openDialog never sets these flags.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] {
            (edit == console_port_ ? console_port_typed_ : host_port_typed_) = true;
        });
        connect(edit, &QLineEdit::returnPressed, this, [this, edit] { portLeft(edit); });
    }
    host_ip_ = new Ipv4Edit(this);
    host_ip_->setObjectName("hostAddress");
    host_mask_ = new Ipv4Edit(this);
    host_mask_->setObjectName("hostMask");
    host_gateway_ = new Ipv4Edit(this);
    host_gateway_->setObjectName("hostGateway");

    auto* pc = new QGroupBox("COMPUTER NETWORK ADAPTER", this);
    auto* pc_form = new QFormLayout(pc);
    pc_form->addRow("IP address", adapters_list_);
    pc_form->addRow("Port number", console_port_);
    auto* host = new QGroupBox("QAVO HOST NETWORK PARAMETERS", this);
    auto* host_form = new QFormLayout(host);
    host_form->addRow("IP address", host_ip_);
    host_form->addRow("Subnet mask", host_mask_);
    host_form->addRow("Default gateway", host_gateway_);
    host_form->addRow("Port number", host_port_);

    auto* apply_button = MakeEditorButton("Application", kEditorApplyIcon, "applyButton", this);
    auto* exit_button = MakeEditorButton("Exit", kEditorCancelIcon, "exitButton", this);
    connect(apply_button, &ShadeButton::clicked, this, &CNetCard::apply);
    connect(exit_button, &ShadeButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply_button);
    buttons->addWidget(exit_button);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pc);
    layout->addWidget(host);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The dialog cannot be shrunk below what its layout needs.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
}

void CNetCard::openDialog() {
    // Must come first: the adapter texts, the index and the shown fields below are all read from
    // the logic's state after Open.
    logic_.Open(settings_, adapters_);
    {
        // Scoped to this block so clearing and refilling the list emits none of its signals.
        const QSignalBlocker quiet(adapters_list_);
        adapters_list_->clear();
        for (const std::string& text : logic_.adapter_texts())
            adapters_list_->addItem(QString::fromStdString(text));
        // With no adapters the index is -1, meaning no selection. For example, with three adapters
        // and a logic index of 1, the second entry is shown.
        adapters_list_->setCurrentIndex(logic_.adapter_texts().empty() ? -1
                                                                       : logic_.adapter_index());
    }
    const NetCardFields& shown = logic_.shown();
    console_port_->setText(QString::fromStdString(shown.console_port));
    host_port_->setText(QString::fromStdString(shown.host_port));
    host_ip_->setValue(shown.host_ip);
    host_mask_->setValue(shown.host_mask);
    host_gateway_->setValue(shown.host_gateway);
    // Clears flags left by an earlier opening that ended with Exit while typing was still pending.
    console_port_typed_ = host_port_typed_ = false;
    // open() shows the dialog window-modal and returns at once.
    open();
}

bool CNetCard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == console_port_ || watched == host_port_)) {
        // Only a move to another control of the dialog, not a box or
        // another window coming up over it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost because the window lost activation or a popup opened is skipped, so a box the
        // prompter raises over the dialog does not make the edit be taken a second time.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            portLeft(static_cast<QLineEdit*>(watched));
    }
    // The base result is returned, so the event still reaches the edit as usual.
    return QDialog::eventFilter(watched, event);
}

void CNetCard::ask(const std::optional<BoxRequest>& box) {
    // No request means no box.
    if (box) services_.prompter.Ask(*box);
}

void CNetCard::adapterListClosed() {
    // currentIndex is -1 when nothing is selected.
    ask(logic_.AdapterListClosed(adapters_list_->currentIndex()));
}

void CNetCard::portLeft(QLineEdit* edit) {
    const std::string text = edit->text().toStdString();
    if (edit == console_port_) {
        // The flag is cleared before the logic runs, so the typing counts as taken even if the
        // logic asks a box.
        console_port_typed_ = false;
        ask(logic_.ConsolePortLeft(text));
    } else {
        host_port_typed_ = false;
        ask(logic_.HostPortLeft(text));
    }
}

void CNetCard::apply() {
    // Pressing the button takes the focus from an edit; typing that has not
    // been taken that way (Enter, or a button that kept no focus) is taken now.
    if (console_port_typed_) portLeft(console_port_);
    if (host_port_typed_) portLeft(host_port_);
    // Read only after the pending ports are taken. The braces fill NetCardFields positionally:
    // console port, host port, address, mask, gateway.
    const NetCardFields fields{console_port_->text().toStdString(),
                               host_port_->text().toStdString(), host_ip_->value(),
                               host_mask_->value(), host_gateway_->value()};
    // The logic gets the prompter itself so it can ask during its checks. The outcome holds the
    // steps and the settings a commit step writes.
    NetCardOutcome outcome = logic_.Application(fields, settings_, services_.prompter);
    // Starts at the first step.
    run(std::move(outcome.steps), 0, outcome.settings);
}

// Steps and settings are taken by value because, at a pause, they move into the timer's lambda and
// outlive this call.
void CNetCard::run(std::vector<NetCardStep> steps, size_t from, NetworkSettings settings) {
    for (size_t i = from; i < steps.size(); ++i) {
        const NetCardStep& step = steps[i];
        switch (step.kind) {
            case NetCardStep::Kind::kSendNetParams: {
                const JobOutcome outcome =
                    services_.jobs.QueueAndWait(step.job, step.duration, services_.wait);
                // Only jobs for which JobJournalNote yields a note are journaled; its detail gets
                // "; sent" or "; no answer in time" from outcome.in_time.
                if (std::optional<JournalNote> note = JobJournalNote(step.job)) {
                    note->detail += outcome.in_time ? "; sent" : "; no answer in time";
                    services_.journal(std::move(*note));
                }
                break;
            }
            case NetCardStep::Kind::kCommit:
                // Only here do the referenced settings in force change; steps before a commit
                // leave them as they were.
                settings_ = settings;
                break;
            case NetCardStep::Kind::kSendToMain:
                services_.send_to_main(step.message, 0);
                break;
            case NetCardStep::Kind::kClose:
                // accept closes the dialog, but the loop still goes on with any later steps.
                accept();
                break;
            case NetCardStep::Kind::kPause:
                // The remaining steps move into the lambda, and run resumes at i + 1 after
                // step.duration milliseconds. The return stops this pass. For example, [send,
                // pause, commit, close] sends, returns, and later commits and closes. With this as
                // context, the timer is dropped if the dialog is destroyed.
                QTimer::singleShot(step.duration, this,
                                   [this, steps = std::move(steps), i, settings]() mutable {
                                       run(std::move(steps), i + 1, settings);
                                   });
                return;
        }
    }
}

}  // namespace qavo
