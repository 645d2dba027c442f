#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "app/console_services.h"
#include "editors/fire_mode_cfg_logic.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QToolButton;

namespace qavo {

class CZoneSel;

// "Fire Alarm Configuration": edits block 2 on a working copy. It shows
// what FireModeLogic answers and forwards the operator's choices; "OK"
// stores the copy, "Application" stores and sends it, "Cancel" asks before
// giving up a changed copy. Esc never closes it. Open it with openEditor():
// modal, without a nested event loop.
class CFireModeCfg : public QDialog {
    Q_OBJECT
  public:
    explicit CFireModeCfg(ConsoleServices& services, QWidget* parent = nullptr);
    ~CFireModeCfg() override;

    // Takes a fresh working copy from the image and shows host 1, contact
    // 1; then opens.
    void openEditor();

    const FireModeLogic& logic() const { return *logic_; }
    CZoneSel* zoneSelection() const { return zone_sel_; }
    QLineEdit* edit(FireEdit which) const { return edits_[static_cast<size_t>(which)]; }

    void reject() override;  // "Cancel" and the close box

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static constexpr size_t kEdits = 7;
    QComboBox* addList(const char* object_name);
    QCheckBox* addCheck(const QString& text, const QString& object_name);
    QWidget* addSpinEdit(FireEdit which, const char* object_name);
    void buildLayout();
    void connectControls();
    void showView();
    void checkEdit(FireEdit which);
    void stepEdit(FireEdit which, int step);
    void onApplication();
    void onOk();
    void openZoneSelection();

    ConsoleServices& services_;
    std::unique_ptr<FireModeLogic> logic_;
    CZoneSel* zone_sel_ = nullptr;
    bool checking_ = false;  // a refusal's box is up: its focus changes are not checks

    // Alarm mode  config
    QComboBox* alarm_mode_ = nullptr;
    QComboBox* play_mode_ = nullptr;
    std::array<QLineEdit*, kEdits> edits_{};
    std::array<QToolButton*, kEdits> spin_up_{};
    std::array<QToolButton*, kEdits> spin_down_{};
    QCheckBox* global_qavo_ = nullptr;
    QCheckBox* global_alert_ = nullptr;
    QComboBox* global_qavo_msg_ = nullptr;
    QComboBox* global_alert_msg_ = nullptr;
    // Host contact config
    QCheckBox* contact_qavo_ = nullptr;
    QCheckBox* contact_alert_ = nullptr;
    QComboBox* contact_qavo_msg_ = nullptr;
    QComboBox* contact_alert_msg_ = nullptr;
    QCheckBox* release_ = nullptr;
    QTimer* release_tip_timer_ = nullptr;
    QListWidget* zone_list_ = nullptr;
    QPushButton* zone_button_ = nullptr;
    QCheckBox* select_all_ = nullptr;
    std::array<QCheckBox*, kRelaysPerContact> relays_{};
    QLabel* contact_label_ = nullptr;
    QPushButton* contact_up_ = nullptr;
    QPushButton* contact_down_ = nullptr;
    QLabel* host_label_ = nullptr;
    QPushButton* host_previous_ = nullptr;
    QPushButton* host_next_ = nullptr;
};

}  // namespace qavo
