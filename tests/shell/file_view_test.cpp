// The navigation pane's STATE item under a stream of status updates: its
// image changes with the fault state and only then.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QIcon>
#include <QImage>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <vector>

#include "shell/file_view.h"

namespace qavo::testing {
namespace {

// Icons are compared as pictures of one size, since two QIcon objects cannot be compared as equal
// directly.
QImage Picture(const QIcon& icon) {
    return icon.pixmap(32, 32).toImage();
}

// Loads the picture from the Qt resource path ":/shell/<name>.svg".
QImage Picture(const char* name) {
    return Picture(QIcon(QString(":/shell/%1.svg").arg(name)));
}

TEST(FileViewStateIcon, ChangesOnlyWhenTheFaultStateDoes) {
    struct Run {
        bool fault;
        int times;
    };
    struct Case {
        const char* what;
        std::vector<Run> runs;
        int changes;  // of the STATE item's image
        bool fault_at_end;
    };
    // The expected changes are the runs whose fault differs from the one before, starting without
    // a fault: {true,50},{false,50},{true,50},{false,1} gives 4, and {false,1000} gives 0.
    const Case cases[] = {
        {"a flood without a fault", {{false, 1000}}, 0, false},
        {"a flood with a fault", {{true, 1000}}, 1, true},
        {"a fault, then cleared", {{true, 300}, {false, 300}}, 2, false},
        {"single changes", {{true, 1}, {false, 1}, {true, 1}}, 3, true},
        {"a fault that comes back", {{true, 50}, {false, 50}, {true, 50}, {false, 1}}, 4, false},
    };
    const QImage normal = Picture("nav01_state");
    const QImage faulty = Picture("nav10_state_fault");
    // A missing resource would give two null images that compare equal, and every picture check
    // would pass without testing anything.
    ASSERT_FALSE(normal.isNull());
    ASSERT_NE(normal, faulty);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFileView pane(CFileView::Hooks{});
        QTreeWidgetItem* state = pane.item(NavItem::kState);
        EXPECT_EQ(Picture(state->icon(0)), normal);

        int changes = 0;
        // Counts dataChanged signals whose range under the same parent covers the STATE item's row
        // and whose roles are empty (all roles) or include the decoration.
        QObject::connect(
            pane.tree()->model(), &QAbstractItemModel::dataChanged,
            [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                const QModelIndex index = pane.tree()->indexFromItem(state);
                const bool decoration = roles.isEmpty() || roles.contains(Qt::DecorationRole);
                if (decoration && from.parent() == index.parent() && from.row() <= index.row() &&
                    index.row() <= to.row()) {
                    ++changes;
                }
            });
        for (const Run& run : c.runs) {
            // Repeating the same value must change nothing, so a flood of 1000 equal updates
            // counts at most once.
            for (int i = 0; i < run.times; ++i)
                pane.setStateFault(run.fault);
        }
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(pane.stateFault(), c.fault_at_end);
        EXPECT_EQ(Picture(state->icon(0)), c.fault_at_end ? faulty : normal);
    }
}

}  // namespace
}  // namespace qavo::testing
