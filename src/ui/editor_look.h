#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <functional>
#include <string>

#include "editors/editor_logic.h"
#include "platform/window_messages.h"

class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QTableWidget;
class QWidget;

namespace qavo {

class ShadeButton;
struct ConsoleServices;

// The look every configuration editor shares: the main window's grey behind
// the dialog, lists in the console's list look, shaded grey buttons with
// small icons, and the cursor labels ("Host 01", "Paging 01", "Key 01").
void SetEditorBackground(QDialog* dialog);
// Light grey background (204,204,204), blue text, full-row selection.
void ApplyEditorListLook(QAbstractItemView* list);
// A shaded grey button with `icon` (a resource path, or empty) on its left.
ShadeButton* MakeEditorButton(const QString& text, const QString& icon, const QString& object_name,
                              QWidget* parent);
// A narrow button without an icon: "^", "v", "<", ">", "...".
ShadeButton* MakeArrowButton(const QString& text, const QString& object_name, QWidget* parent);
// A label drawn bold in `colour`: the cursor of a dialog.
QLabel* MakeCursorLabel(const QString& object_name, QWidget* parent, QColor colour = Qt::red);
// A caption set right before its control.
QLabel* MakeEditorCaption(const QString& text, QWidget* parent);
// A drop-down list of an editor (no typing into it).
QComboBox* MakeEditorList(const char* object_name, QWidget* parent);
QCheckBox* MakeEditorCheck(const QString& text, const QString& object_name, QWidget* parent);
// Shows `state` without signalling: the entries (refilled only when they
// differ, each with its icon from `icons` when given), the entry shown and
// whether the list may be opened.
void ShowListState(QComboBox* box, const ListState& state, const QList<QIcon>& icons = {});
// Checks and enables a box without signalling.
void ShowCheckState(QCheckBox* box, bool checked, bool enabled);

// The buttons at the foot of an editor, in a row of their own, right-aligned:
// "Application" (unless left out), "OK", "Cancel".
struct EditorButtonRow {
    ShadeButton* apply = nullptr;
    ShadeButton* ok = nullptr;
    ShadeButton* cancel = nullptr;
    QHBoxLayout* layout = nullptr;
};
EditorButtonRow MakeEditorButtonRow(QWidget* parent, bool with_application = true);

// Takes Esc (and Enter and Return when `enter_too`) away from a dialog that
// must not close on them. True when the key was taken.
bool SwallowClosingKey(QKeyEvent* event, bool enter_too);

// A report list of an editor: `headers`, each column centred or left as
// `centred` says (cells as their header), fixed widths the dialog lays out,
// grid lines, no editing of its own. With `cell_probe` (an entry of the
// drop-down list a cell may get), its rows are tall enough for that list.
QTableWidget* MakeEditorTable(const QString& object_name, const QStringList& headers,
                              const std::function<bool(int column)>& centred,
                              const QString& cell_probe, QWidget* parent);
// The headers of a report list as its logic names them.
template <size_t N>
QStringList HeaderTexts(const std::array<const char*, N>& headers) {
    QStringList texts;
    for (const char* header : headers)
        texts.append(QString::fromUtf8(header));
    return texts;
}
// `rows` rows of empty, selectable cells aligned as their headers.
void SetEditorTableRows(QTableWidget* table, int rows);
// Every cell's text from `text_of`.
void ShowEditorTableTexts(QTableWidget* table,
                          const std::function<std::string(int row, int column)>& text_of);
// Every column's width from the list's client width.
void LayEditorColumns(QTableWidget* table,
                      const std::function<int(int column, int client_width)>& width_of);

// Hands the left clicks and double clicks on a report list (row and column,
// -1 and -1 outside the cells) and the resizes of its client area to the
// editor that owns the list. The clicks reach the list as well.
class ListMouseRelay : public QObject {
  public:
    ListMouseRelay(QAbstractItemView* view, std::function<void(int, int)> clicked,
                   std::function<void(int, int)> double_clicked, std::function<void()> resized);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAbstractItemView* view_;
    QObject* viewport_;
    std::function<void(int, int)> clicked_;
    std::function<void(int, int)> double_clicked_;
    std::function<void()> resized_;
};

// The editors' "Application" after the copy is stored: the blocks of
// `request` sent under the progress dialog, at most `limit` waited for, the
// outcome told in a box. True when the host took them.
bool SendFromEditor(ConsoleServices& services, WindowMessage request,
                    std::chrono::milliseconds limit);

inline constexpr const char* kEditorOkIcon = ":/users/ok.svg";
inline constexpr const char* kEditorCancelIcon = ":/users/cancel.svg";
inline constexpr const char* kEditorApplyIcon = ":/users/save.svg";

}  // namespace qavo
