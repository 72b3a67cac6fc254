#pragma once

#include <QString>

class CzelmorApp;

// The key a main database had before a change of its key began, kept in the credential store beside the
// file's own entry until the file is written under the new key: a change that stops at any moment leaves
// a stored key that opens the file.
namespace app {

// The credential store's second entry of the main database at path. Its value is kPreviousKeyMark and the
// key ("=" alone for a file without a key), so that a kept empty key differs from no entry.
QString DbPassPreviousName(const QString& path);
inline constexpr char kPreviousKeyMark = '=';

// After a change of key that stopped (the second entry is there): the stored key (app.m_dbPass) and the
// key from before the change are tried on app.m_seismicDatabase; the one that opens it becomes m_dbPass
// and the store's only entry of the file. Nothing changes when neither opens it.
void SettleStoppedKeyChange(CzelmorApp& app);

} // namespace app
