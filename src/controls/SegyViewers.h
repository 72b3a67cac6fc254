#pragma once

#include <QString>

class CzelmorApp;

namespace controls {

// Settings key naming the SeiSee program (a path, or a name looked up on PATH), and its default.
inline constexpr const char* kSeiseeProgramKey = "seiseeProgram";
inline constexpr const char* kSeiseeProgramDefault = "seisee";
// The ysee program, which stands in the program's folder.
inline constexpr const char* kYseeProgram = "ysee";

// The program a setting names: a path as it is, a bare name as found on PATH; empty when there is none.
QString ResolveProgram(const QString& program);

// Opens "<line>.segy" of the SEG-Y folder in SeiSee. A missing file or program gives "%s file not found!"
// with its path and starts nothing. The path goes to the viewer as one argument. True when started.
bool OpenSegyInSeiSee(CzelmorApp& app, const QString& lineName);
// Opens a file of the SEG-Y folder, named with its extension, in SeiSee; messages as OpenSegyInSeiSee.
bool OpenSegyFileInSeiSee(CzelmorApp& app, const QString& fileName);

// Opens a file of the SEG-Y folder in ysee from the program's folder; messages as OpenSegyInSeiSee.
bool OpenSegyInYsee(CzelmorApp& app, const QString& fileName);

} // namespace controls
