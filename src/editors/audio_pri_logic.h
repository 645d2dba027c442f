#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/param_image.h"
#include "platform/prompter.h"

namespace qavo {

class SystemModel;

inline constexpr const char* kAudioPriorityTitle = "QAVO System Audio Priority Assignment";
inline constexpr const char* kAudioPriorityCancelCaption = "QAVO System Audio priority assignment";
inline constexpr unsigned kAudioPrioritySize = 175;  // the bytes of block 5

// The texts of one source's row.
struct AudioPriRow {
    std::string id;
    std::string name;
    std::string rank;
    friend bool operator==(const AudioPriRow&, const AudioPriRow&) = default;
};

// The drop-down list open over a PRIORITY cell.
struct AudioPriBox {
    int row = 0;
    std::vector<std::string> entries;
    int selected = -1;  // the current entry; -1: none
};

// Everything the audio priority dialog shows.
struct AudioPriView {
    std::vector<std::string> hosts;  // "01" to host_count
    int host = 0;                    // the host shown: 0 the main host
    std::vector<AudioPriRow> rows;
    std::optional<AudioPriBox> box;
};

// The decisions of the audio priority dialog: the working copy of block 5,
// the host shown, its rows and the in-place list over a PRIORITY cell. The
// image is read when the editing opens and written only by WriteBack
// ("Application", "OK").
class AudioPriLogic {
  public:
    static constexpr int kIdColumn = 0;
    static constexpr int kNameColumn = 1;
    static constexpr int kPriorityColumn = 2;
    static constexpr int kColumns = 3;
    static constexpr std::array<const char*, kColumns> kHeaders{"ID", "AUDIO NAME", "PRIORITY"};
    // Eighteenths of the list's client width.
    static constexpr std::array<int, kColumns> kWidthParts{1, 6, 2};

    static bool Centred(int column) { return column != kNameColumn; }
    static int ColumnWidth(int column, int list_width);
    // The rows of host `host` (0 the main host) with `paging_count` consoles.
    static unsigned RowCount(unsigned host, unsigned paging_count);
    // The byte of block 5 that row `row` of host `host` shows.
    static unsigned Slot(unsigned host, unsigned row, unsigned paging_count);
    static std::string SourceName(unsigned host, unsigned row, unsigned paging_count,
                                  const std::array<uint8_t, kMaxPagingConsoles>& paging_types);
    // A list's text read as a number: hexadecimal after "0x", decimal
    // otherwise, at most two characters of it.
    static unsigned ReadRank(std::string_view text);

    // Takes host_count, the low byte of paging_count, paging_type and the
    // 175 bytes of audio_priority under the model's lock; shows host 01.
    explicit AudioPriLogic(SystemModel& model);

    AudioPriView View() const;

    // The host list closed on `text`: the host shown becomes that number
    // minus 1. A list open over a cell is committed first. A text naming no
    // host changes nothing.
    void ChooseHost(std::string_view text);

    enum class DoubleClickResult {
        kIgnored,  // not on a PRIORITY cell
        kOpened,   // a list is to be opened over the cell, dropped down: View().box
        kFocused,  // the cell's list is open already: it takes the focus
    };
    // A double click on a cell; -1 for a row or column outside the cells.
    // A list open over another cell is committed first.
    DoubleClickResult DoubleClick(int row, int column);
    // A click in the list (-1 outside the rows): commits an open list unless
    // the click is on the open cell itself.
    void Click(int row, int column);
    // The operator moved the open list to `index` (-1: no entry).
    void Choose(int index);
    // Writes the open list's entry into its cell, closes the list and reads
    // the PRIORITY column back into the working copy: a row whose cell took
    // an entry stores that rank minus 1, every other row keeps its byte.
    void Commit();
    // Closes an open list without writing it.
    void DropBox();

    // "Application" and "OK": the working copy into the image.
    void WriteBack(SystemModel& model) const;
    // "Cancel": the question to ask before the copy is given up, or none
    // when it equals the image byte for byte (an open list is then dropped).
    std::optional<BoxRequest> CancelQuestion(const SystemModel& model);
    // The answer to CancelQuestion()'s question: true when the dialog
    // closes (the open list is dropped).
    bool CancelAnswered(BoxAnswer answer);

    unsigned host() const { return host_; }
    unsigned host_count() const { return host_count_; }
    unsigned paging_count() const { return paging_count_; }
    const std::array<uint8_t, kAudioPrioritySize>& copy() const { return copy_; }

  private:
    void FillRows();
    // The PRIORITY column into the working copy, row by row.
    void ReadBack();
    bool IsPriorityCell(int row, int column) const;

    std::array<uint8_t, kAudioPrioritySize> copy_{};
    unsigned host_count_ = 1;
    unsigned paging_count_ = 0;
    std::array<uint8_t, kMaxPagingConsoles> paging_types_{};

    unsigned host_ = 0;
    std::vector<AudioPriRow> rows_;
    // Rows of the host shown whose PRIORITY cell took a list's entry.
    std::vector<bool> written_;
    std::optional<AudioPriBox> box_;
};

}  // namespace qavo
