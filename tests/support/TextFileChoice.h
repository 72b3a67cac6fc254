#pragma once

#include "controls/SelectTxtFile.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace support {

// Writes bytes into the file name of dir and has the next text file picker answer that file; its path.
inline QString chooseTextFile(ScriptedUi& ui, const TempDir& dir, const QString& name,
                              const QByteArray& bytes) {
    const QString path = dir.file(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
    file.close();
    ui.onModal<CSelectTxtFile>([path](CSelectTxtFile& dlg) {
        dlg.m_path = path;
        return int(platform::IDOK);
    });
    return path;
}

} // namespace support
