#pragma once

#include "controls/ListCtrlEx.h"
#include "sps/SpsFileGrid.h"
#include "sps/TableSPSFiles.h"
#include "support/ScriptedUi.h"

#include <QPushButton>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace spstest {

// The next SPS file grid opens with one record selected: the one shown under lineLabel, whose record field
// number field (0 is the first) reads value. The grid is closed with Cancel.
inline void expectGridSelects(support::ScriptedUi& ui, const QString& lineLabel, int field,
                              const QString& value) {
    ui.onModal<CTableSPSFiles>([lineLabel, field, value](CTableSPSFiles& v) {
        const std::vector<int> selected = v.list()->GetSelectedRows();
        EXPECT_EQ(selected.size(), 1u);
        if (selected.size() == 1) {
            EXPECT_EQ(v.list()->GetCellText(selected.front(), sps::GC_LINE_NUMBER), lineLabel);
            EXPECT_EQ(v.list()->GetCellText(selected.front(), sps::GC_FIELDS + field), value);
        }
        return int(platform::IDCANCEL);
    });
}

// The next SPS file grid opens with the record under lineLabel selected and is saved as it is.
inline void expectGridSaved(support::ScriptedUi& ui, const QString& lineLabel) {
    ui.onModal<CTableSPSFiles>([&ui, lineLabel](CTableSPSFiles& v) {
        const std::vector<int> selected = v.list()->GetSelectedRows();
        EXPECT_EQ(selected.size(), 1u);
        if (selected.size() == 1) {
            EXPECT_EQ(v.list()->GetCellText(selected.front(), sps::GC_LINE_NUMBER), lineLabel);
        }
        ui.expectMessage(QStringLiteral("File is saved"));
        v.fileButton(CTableSPSFiles::IDC_SAVE)->click();
        return int(platform::IDOK);
    });
}

// The next SPS file grid opens with no record selected; it is closed with Cancel.
inline void expectGridSelectsNothing(support::ScriptedUi& ui) {
    ui.onModal<CTableSPSFiles>([](CTableSPSFiles& v) {
        EXPECT_TRUE(v.list()->GetSelectedRows().empty());
        return int(platform::IDCANCEL);
    });
}

} // namespace spstest
