/*
 * Lets a database test run unchanged against two SQLite libraries and check its results from
 * outside the connection. The fixture takes a library name as its test parameter, and open() loads
 * that library for a file in the fixture's own temporary directory. The free helpers run a
 * command-line tool or read a file's raw bytes, so a result need not be judged by the connection
 * that wrote it.
 */
#pragma once

#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "support/Printers.h"
#include "support/TempDir.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace dbtest {

inline constexpr const char* kCipher = "libsqlcipher.so.0";
inline constexpr const char* kPlain = "libsqlite3.so.0";

inline QString stubLibrary(const char* name) {
    return QStringLiteral(ZELMOR_STUB_DIR "/lib%1.so").arg(QLatin1String(name));
}

// Database tests run once on each SQLite build the program can load.
class OnBothLibraries : public ::testing::TestWithParam<const char*> {
protected:
    QString library() const { return QString::fromLatin1(GetParam()); }
    std::unique_ptr<CSqliteDB> open(const QString& name, const QString& key = QString()) {
        auto db = std::make_unique<CSqliteDB>(library());
        EXPECT_TRUE(db->m_libraryLoaded) << GetParam();
        EXPECT_EQ(db->Open(m_dir.file(name), key), 0) << db->m_errorText.toStdString();
        return db;
    }
    void exec(CSqliteDB& db, const QString& sql) {
        // ASSERT_EQ returns from exec() alone, so the calling test goes on after a failed
        // statement.
        ASSERT_EQ(db.Execute(sql), 0) << sql.toStdString() << ": " << db.m_errorText.toStdString();
    }
    support::TempDir m_dir;
};

inline std::string libraryName(const ::testing::TestParamInfo<const char*>& info) {
    // Test names may hold only letters, digits and underscores, so the file name with its dots
    // cannot serve.
    return QString::fromLatin1(info.param).startsWith(QLatin1String("libsqlcipher")) ? "sqlcipher" : "sqlite3";
}

#define INSTANTIATE_ON_BOTH_LIBRARIES(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Libraries, Suite, ::testing::Values(dbtest::kCipher, dbtest::kPlain),             \
                             dbtest::libraryName)

// Runs a command-line tool with the SQL on its standard input; returns exit code, output and errors.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline ToolRun runTool(const QString& program, const QStringList& args, const QString& input) {
    QProcess p;
    p.start(program, args);
    ToolRun r;
    // A tool that cannot start leaves exitCode at -1.
    if (!p.waitForStarted(10000))
        return r;
    p.write(input.toUtf8());
    // Ends the tool's input; without it a tool reading to the end would wait on.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace dbtest
