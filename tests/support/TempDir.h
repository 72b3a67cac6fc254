#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace support {

// A temporary folder removed with its contents when the object goes.
class TempDir {
public:
    TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/zelmor-test-XXXXXX")) {
        if (!m_dir.isValid())
            ADD_FAILURE() << "cannot create a temporary folder";
    }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace support
