#pragma once

class QWidget;
namespace app {
struct SpsRecordTableFields;
}

namespace sps {

// Opens the point-records or relations window of one line or swath modally; its end code.
int RunSpsRecordTable(QWidget* parent, app::SpsRecordTableFields& fields);

// Registers the SPS windows that the application's commands run with app::Windows.
void registerSps();

} // namespace sps
