/*
 * Ties a FaultWatch to the screen and to the sound. Each public action first changes the watch or
 * reads the model into it, then calls show. show makes the sound, the pane's text, the Silence
 * action and the sound setting's tick follow the watch. The sound is told to start or stop only
 * when the watch's sounding state differs from what it was last told, which playing_ remembers.
 * The sound setting comes from the user profile at construction and is written back at each
 * accepted switch.
 */
#include "shell/fault_warning.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QSettings>

namespace qavo {

CFaultWarning::CFaultWarning(FaultSound& sound, ReadSnapshot read, OpenProfile profile,
                             QWidget* parent)
    : QObject(parent),
      sound_(sound),
      read_(std::move(read)),
      profile_(std::move(profile)),
      silence_(new QAction(QIcon(":/shell/silence.svg"), tr("Si&lence"), parent)),
      sound_setting_(new QAction(tr("Fault warning &sound"), parent)),
      pane_(new QLabel(parent)),
      sound_off_pane_(new QLabel(tr("Fault warning sound off"), parent)) {
    silence_->setObjectName("faultSilence");
    silence_->setStatusTip(tr("Silence the fault warning of this PC until a new fault arrives."));
    silence_->setToolTip(tr("Silence"));
    connect(silence_, &QAction::triggered, this, &CFaultWarning::silence);

    sound_setting_->setObjectName("faultSoundSetting");
    sound_setting_->setCheckable(true);
    sound_setting_->setStatusTip(tr("Sound a warning on this PC when a new fault arrives."));
    connect(sound_setting_, &QAction::triggered, this, &CFaultWarning::setSoundEnabled);

    pane_->setObjectName("faultPane");
    pane_->setAlignment(Qt::AlignCenter);
    pane_->setStyleSheet("QLabel { color: rgb(204,0,0); font-weight: bold; }");
    // Sized for a three-digit count plus 12 pixels of margin.
    pane_->setMinimumWidth(pane_->fontMetrics().horizontalAdvance("Fault: 000") + 12);

    // Nothing on screen may look quiet while the PC would not sound.
    sound_off_pane_->setObjectName("faultSoundOffPane");
    sound_off_pane_->setAlignment(Qt::AlignCenter);
    sound_off_pane_->setStyleSheet("QLabel { color: rgb(204,0,0); font-weight: bold; }");
    sound_off_pane_->setToolTip(
        tr("New faults are shown but not sounded on this PC (View > Fault warning sound)."));

    // A profile without the key starts with the sound on.
    watch_.SetSoundEnabled(profile_()->value(kFaultSoundKey, true).toBool());
    show();
}

void CFaultWarning::update() {
    watch_.Feed(read_());
    show();
}

void CFaultWarning::acknowledge() {
    watch_.Acknowledge();
    show();
}

void CFaultWarning::silence() {
    watch_.Silence();
    show();
}

void CFaultWarning::setSoundEnabled(bool on) {
    // Only a real change is put to allow_, and an unset allow_ lets every switch through. When
    // allow_ refuses, the checkable action has already toggled its own tick, so show sets it back
    // from the watch.
    if (on != watch_.sound_enabled() && allow_ && !allow_(on)) {
        show();  // the menu's tick goes back
        return;
    }
    watch_.SetSoundEnabled(on);
    // profile_ opens the settings afresh for each write, as it did for the read at construction.
    profile_()->setValue(kFaultSoundKey, on);
    show();
}

void CFaultWarning::show() {
    const bool play = watch_.sounding();
    // Comparing with playing_ keeps repeated status notifications from restarting a sound that is
    // already going, or stopping one twice.
    if (play != playing_) {
        playing_ = play;
        if (play) {
            sound_.Start();
        } else {
            sound_.Stop();
        }
    }
    pane_->setText(QString::fromStdString(FaultStatusText(watch_.count())));
    silence_->setEnabled(watch_.warning());
    sound_setting_->setChecked(watch_.sound_enabled());
    sound_off_pane_->setVisible(!watch_.sound_enabled());
}

}  // namespace qavo
