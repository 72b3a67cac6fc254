/*
 * Selects the rows of a list whose cell in one column equals a name read from a text file, and
 * records which names had no row. SelectRowsFromTextFile indexes the column by text once, looks up
 * the name on each line there, and hands all matching rows to selectRows together. The result goes
 * into a SearchSummary held by a child object of the list. Later readers fetch it through
 * FindSearchSummary, which never creates one, so null still tells that no summary was made.
 */
#include "controls/SearchByList.h"

#include "controls/ListCtrlEx.h"
#include "controls/ListSearch.h"
#include "controls/SelectTxtFile.h"
#include "platform/FileRows.h"
#include "platform/Strings.h"
#include "platform/TextCodec.h"
#include "platform/Ui.h"

#include <QFile>
#include <QHash>
#include <QItemSelection>
#include <QItemSelectionModel>

#include <algorithm>
#include <vector>

namespace controls {

namespace {

constexpr const char* kSummaryName = "zelmorSearchSummary";

// Carries a list's summary as one of the list's children, so it goes when the list goes.
class SummaryHolder : public QObject {
public:
    explicit SummaryHolder(QObject* parent) : QObject(parent) {
        setObjectName(QString::fromLatin1(kSummaryName));
    }
    SearchSummary summary;
};

// The holder class has no Q_OBJECT, so qobject_cast cannot name it: the object name picks the
// candidate and dynamic_cast confirms its type.
SummaryHolder* findHolder(const CListCtrlEx& list) {
    for (QObject* child : list.children())
        if (child->objectName() == QLatin1String(kSummaryName))
            if (auto* holder = dynamic_cast<SummaryHolder*>(child)) return holder;
    return nullptr;
}

// Selects the rows in one pass; the last one gets the focus.
void selectRows(CListCtrlEx& list, std::vector<int> rows) {
    QItemSelectionModel* selection = list.selectionModel();
    if (rows.empty() || !selection || list.GetColumnCount() == 0) return;
    // Sorting and dropping repeats comes first because the loop below finds runs by comparing
    // neighbours; a name that stands twice in the file brings its rows twice.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QAbstractItemModel* model = list.model();
    const int lastColumn = list.GetColumnCount() - 1;
    QItemSelection ranges;
    size_t first = 0;
    // Joins consecutive rows into one range each: 7,3,4,5,3 becomes 3,4,5,7 and gives the ranges
    // 3-5 and 7-7. i runs one past the end to close the last run, so the size test must stay ahead
    // of rows[i].
    for (size_t i = 1; i <= rows.size(); ++i) {
        if (i == rows.size() || rows[i] != rows[i - 1] + 1) {
            ranges.append(
                QItemSelectionRange(model->index(rows[first], 0), model->index(rows[i - 1], lastColumn)));
            first = i;
        }
    }
    selection->select(ranges, QItemSelectionModel::Select);
}

} // namespace

SearchSummary& SearchSummaryOf(CListCtrlEx& list) {
    SummaryHolder* holder = findHolder(list);
    if (!holder) holder = new SummaryHolder(&list);
    return holder->summary;
}

const SearchSummary* FindSearchSummary(const CListCtrlEx& list) {
    const SummaryHolder* holder = findHolder(list);
    return holder ? &holder->summary : nullptr;
}

SearchSummary* FindSearchSummary(CListCtrlEx& list) {
    SummaryHolder* holder = findHolder(list);
    return holder ? &holder->summary : nullptr;
}

int SelectRowsFromTextFile(CzelmorApp& app, CListCtrlEx& list, int column, const QString& kind) {
    CSelectTxtFile dlg(app, list.window());
    dlg.m_caption = QStringLiteral("Select text file containing %1!").arg(kind);
    dlg.m_description =
        QStringLiteral("The text file should contain 1 column containing %1 names!").arg(kind);
    if (platform::ui().runModal(dlg) != platform::IDOK) return 0;

    QFile file(dlg.m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::ui().messageBox(
            QStringLiteral("%1 file open error!\n%2").arg(dlg.m_path, file.errorString()));
        return 0;
    }
    const QStringList lines = platform::splitLines(platform::decodeText(file.readAll()));
    file.close();

    // Reached only once the file has been read: a cancelled dialog or a failed open leaves the
    // selection and the earlier summary as they were.
    UnselectAllRows(list);
    SearchSummary& summary = SearchSummaryOf(list);
    summary.requestedCount = 0;
    summary.notFound.clear();

    std::unique_ptr<platform::Progress> progress = platform::ui().createProgress(list.window());
    progress->start(QStringLiteral("Searching for selected lines..."), 0, int(lines.size()));

    // Every row is looked at once, not once per name: lists hold up to a million rows.
    QHash<QString, std::vector<int>> rowsByName;
    const int rowCount = list.GetItemCount();
    for (int r = 0; r < rowCount; ++r)
        rowsByName[list.GetCellText(r, column)].push_back(r);

    std::vector<int> matched;
    int lastMatched = -1;
    int count = 0;
    QStringList fields;
    // A row of more than one word names nothing; it is said, so that "HU 87-12" is not missed unseen.
    QStringList skipped;
    for (const QString& line : lines) {
        if (line.isEmpty()) continue;
        fields = platform::splitFields(line, u" ");
        if (fields.size() != 1) {
            if (!fields.isEmpty()) skipped.append(line.trimmed());
            continue;
        }
        const QString& name = fields.front();
        ++summary.requestedCount;
        const auto found = rowsByName.constFind(name);
        if (found == rowsByName.constEnd()) {
            summary.notFound.append(name);
        } else {
            matched.insert(matched.end(), found->begin(), found->end());
            // Rows were indexed in ascending order, so back() is the name's lowest row on screen.
            // The last matched name in file order wins: with B on row 9 and A on rows 0 and 4, a
            // file listing B then A gives 4.
            lastMatched = found->back();
        }
        ++count;
        // When step() returns false the search ends early, but the rows matched so far are still
        // selected and the summary covers just the names reached.
        if (!progress->step()) break;
    }
    selectRows(list, std::move(matched));
    // NoUpdate moves the current index without touching the selection just made.
    if (lastMatched >= 0)
        list.selectionModel()->setCurrentIndex(list.model()->index(lastMatched, std::max(0, column)),
                                               QItemSelectionModel::NoUpdate);
    progress->finish();
    if (!skipped.isEmpty()) {
        constexpr qsizetype kShown = 20;
        QString shown = skipped.mid(0, kShown).join(QLatin1Char('\n'));
        // With 23 skipped lines, 20 are listed and the text ends in "... and 3 more".
        if (skipped.size() > kShown)
            shown += QStringLiteral("\n... and %1 more").arg(skipped.size() - kShown);
        platform::ui().messageBox(
            QStringLiteral(
                "%1 rows of %2 hold a blank: no name is taken from them, they were not looked for:\n%3")
                .arg(QString::number(skipped.size()), dlg.m_path, shown));
    }
    return count;
}

} // namespace controls
