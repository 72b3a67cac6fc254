#pragma once

#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class CSqliteDB;

namespace acquisition {

// The attribute an acquired line takes from its stored SPS header records.
enum class HeaderAttribute { Contractor, Instrument, Year };

// Whether a header record is of the attribute's kind: it starts with "H04", "H400" or "H02".
bool PassesHeaderLabel(const QString& record, HeaderAttribute attribute);
// The value field of a header record: the 30 characters from 0-based column 32 (shorter records give less).
QString HeaderValueField(const QString& record);
// The value field without ';' (for the year also with '/' read as ','), split at ',' without empty parts.
QStringList HeaderValueParts(const QString& record, HeaderAttribute attribute);
// The contractor name: the first part, as written.
std::optional<QString> ContractorFromHeader(const QString& record);
// The instrument name: the second part, trimmed.
std::optional<QString> InstrumentFromHeader(const QString& record);
// The year: the first part whose leading number lies between 1951 and currentYear.
std::optional<int> YearFromHeader(const QString& record, int currentYear);

// One selected line for a header command: its rowid, name and the contractor name or year the list shows.
struct HeaderLine {
    QString rowid;
    QString name;
    QString shown;
};

// What a header command did.
struct HeaderOutcome {
    QStringList rows; // report rows, one per change
    int updated = 0;
    bool cancelled = false;
};

// Takes the attribute of every selected line from the header records on its SPS connection (spsOf, or
// the failure naming the line's file that could not be opened) in one main-database transaction: contractors
// and instruments are looked up by value and added when missing; Instrument first empties each selected
// line's instrument. step runs after each line and stops only the Contractor command. A failure rolls
// everything back and reads "%s\n%s".
platform::Result<HeaderOutcome>
TakeFromHeaders(CSqliteDB& main, HeaderAttribute attribute, const std::vector<HeaderLine>& lines,
                const std::function<platform::Result<CSqliteDB*>(const QString&)>& spsOf,
                const std::function<bool()>& step, int currentYear);

// The id maps of the corrections: old id → new id, each row mapped once from the id it had.
const std::vector<std::pair<int, int>>& ContractorCorrections();
const std::vector<std::pair<int, int>>& InstrumentCorrections();

// Applies the map to every acquired line, then deletes the contractors (instruments) that no acquired
// line, 3D acquisition project or VSP acquisition (no acquired line or 3D project) names, all in one
// transaction. The number of lines changed; a failure rolls back and reads "%s\n%s".
platform::Result<int> CorrectContractors(CSqliteDB& main);
platform::Result<int> CorrectInstruments(CSqliteDB& main);

} // namespace acquisition
