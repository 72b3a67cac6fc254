#pragma once

#include "AppTestFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace controlstest {

// The folder of the golden files in the source tree (compiled from a cache, __FILE__ may be relative).
inline QString goldenDir() {
    return QStringLiteral(ZELMOR_CONTROLS_TEST_DATA);
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

// Every line of a report ends with CR LF.
inline bool allLinesEndWithCrLf(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
    return true;
}

// A report's text with LF line ends and the listing date masked.
inline QString maskedReport(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    static const QRegularExpression date(
        QStringLiteral("Listing date: \\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}:\\d{2}"));
    text.replace(date, QStringLiteral("Listing date: YYYY.MM.DD hh:mm:ss"));
    return text;
}

// Compares a report with a golden file (kept with LF line ends, the listing date masked). Set
// ZELMOR_UPDATE_GOLDEN to write the golden file from the report instead.
inline void expectGolden(const QString& reportPath, const QString& goldenName) {
    const QByteArray bytes = readBytes(reportPath);
    EXPECT_TRUE(allLinesEndWithCrLf(bytes)) << reportPath.toStdString();
    const QString actual = maskedReport(bytes);
    const QString goldenPath = QDir(goldenDir()).filePath(goldenName);
    if (qEnvironmentVariableIsSet("ZELMOR_UPDATE_GOLDEN")) {
        QFile out(goldenPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
        return;
    }
    EXPECT_EQ(actual, QString::fromUtf8(readBytes(goldenPath))) << goldenName.toStdString();
}

// An application with a main database, a fixed database line for report headers and a text editor
// that is a script writing the number of its arguments and each argument to "editor_args.txt".
class ReportFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        openMain();
        app().m_seismicDatabase = QStringLiteral("/data/seismic/main.db");
        app().m_dbModificationTime = QStringLiteral("2024.05.06 07:08:09");
        m_editor = m_dir.file(QStringLiteral("fake editor.sh"));
        QFile script(m_editor);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "out=\"$(dirname \"$0\")/editor_args.txt\"\n"
                     "printf '%s\\n' \"$#\" > \"$out.tmp\"\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\n"
                     "mv \"$out.tmp\" \"$out\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        app().m_texteditor = m_editor;
        app().SetEditorPaths();
    }

    // The paths the text editor was started with, in order.
    QStringList shownFiles() const {
        QStringList paths;
        for (const auto& [program, arguments] : m_ui.startedPrograms()) {
            EXPECT_EQ(program, m_editor);
            EXPECT_EQ(arguments.size(), 1);
            if (!arguments.isEmpty()) paths.append(arguments.front());
        }
        return paths;
    }

    QString m_editor;
};

} // namespace controlstest
