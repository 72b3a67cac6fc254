#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace spstest {

inline QString dataFile(const char* name) {
    return QStringLiteral(ZELMOR_SPS_TEST_DATA "/") + QString::fromLatin1(name);
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Runs an outside tool with an argument vector; its exit code, or -1 when it could not run.
inline int runTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return -1;
    if (output) *output = p.readAllStandardOutput();
    return p.exitCode();
}

// cmp as the witness that two files hold the same bytes.
inline bool sameBytes(const QString& a, const QString& b) {
    return runTool(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b}) == 0;
}

// Puts text into a record at a published 1-based column, right- or left-adjusted in width columns.
inline void put(std::string& record, int column1, int width, const std::string& text, bool right = true) {
    std::string field = text;
    if (int(field.size()) < width) {
        const std::string pad(std::size_t(width) - field.size(), ' ');
        field = right ? pad + field : field + pad;
    }
    if (record.size() < std::size_t(column1 - 1 + width))
        record.resize(std::size_t(column1 - 1 + width), ' ');
    record.replace(std::size_t(column1 - 1), std::size_t(width), field);
}

// The record with text put at a published 1-based column.
inline std::string with(std::string record, int column1, int width, const std::string& text,
                        bool right = true) {
    put(record, column1, width, text, right);
    return record;
}

// A revision 2.1 point record of 80 columns.
inline std::string point21(char letter = 'R', const std::string& line = "1001",
                           const std::string& point = "2001", const std::string& code = "G1") {
    std::string r(80, ' ');
    put(r, 1, 1, std::string(1, letter));
    put(r, 2, 10, line);
    put(r, 12, 10, point);
    put(r, 24, 1, "1");
    put(r, 25, 2, code, false);
    put(r, 27, 4, "-12");
    put(r, 31, 4, "12.5");
    put(r, 35, 4, "100");
    put(r, 39, 2, "15");
    put(r, 41, 6, "3.5");
    put(r, 47, 9, "650000.5");
    put(r, 56, 10, "5200000.2");
    put(r, 66, 6, "123.4");
    put(r, 72, 3, "123");
    put(r, 75, 6, "101500");
    return r;
}

// The hand-made revision 2.1 receiver file with extra receivers after its own (points 3001 on): its load
// steps its progress once a thousand records, so a Cancel can fall inside it.
inline QByteArray rev21ReceiversWithMore(int extra) {
    QByteArray r = readAll(dataFile("rev21.R"));
    for (int k = 0; k < extra; ++k)
        r += QByteArray::fromStdString(point21('R', "1001", std::to_string(3001 + k)) + "\r\n");
    return r;
}

// An old-layout point record of 80 columns.
inline std::string pointOld(char letter = 'R', const std::string& line = "ALPHA-7",
                            const std::string& point = "101", const std::string& code = "1") {
    std::string r(80, ' ');
    put(r, 1, 1, std::string(1, letter));
    put(r, 2, 16, line, false);
    put(r, 18, 8, point);
    put(r, 26, 1, "1");
    put(r, 27, 2, code);
    put(r, 29, 4, "-12");
    put(r, 33, 4, "12");
    put(r, 37, 4, "100");
    put(r, 41, 2, "15");
    put(r, 43, 4, "3.5");
    put(r, 47, 9, "650000.5");
    put(r, 56, 10, "5200000.2");
    put(r, 66, 6, "123.4");
    put(r, 72, 3, "123");
    put(r, 75, 6, "101500");
    return r;
}

// A revision 2.1 relation record of 80 columns.
inline std::string rel21(const std::string& fromChannel = "1", const std::string& toChannel = "240",
                         const std::string& increment = "1", const std::string& fromReceiver = "1001",
                         const std::string& toReceiver = "1240", const std::string& tape = "1001") {
    std::string r(80, ' ');
    put(r, 1, 1, "X");
    put(r, 2, 6, tape, false);
    put(r, 8, 8, "101");
    put(r, 16, 1, "1");
    put(r, 17, 1, "1");
    put(r, 18, 10, "1001");
    put(r, 28, 10, "2001");
    put(r, 38, 1, "1");
    put(r, 39, 5, fromChannel);
    put(r, 44, 5, toChannel);
    put(r, 49, 1, increment);
    put(r, 50, 10, "1002");
    put(r, 60, 10, fromReceiver);
    put(r, 70, 10, toReceiver);
    put(r, 80, 1, "1");
    return r;
}

// An old-layout relation record of 80 columns.
inline std::string relOld(const std::string& fromChannel = "1", const std::string& toChannel = "24",
                          const std::string& increment = "1", const std::string& fromReceiver = "101",
                          const std::string& toReceiver = "124") {
    std::string r(80, ' ');
    put(r, 1, 1, "X");
    put(r, 2, 6, "T12", false);
    put(r, 8, 4, "11");
    put(r, 12, 1, "1");
    put(r, 13, 1, "1");
    put(r, 14, 16, "ALPHA-7", false);
    put(r, 30, 8, "102");
    put(r, 38, 1, "1");
    put(r, 39, 4, fromChannel);
    put(r, 43, 4, toChannel);
    put(r, 47, 1, increment);
    put(r, 48, 16, "ALPHA-7", false);
    put(r, 64, 8, fromReceiver);
    put(r, 72, 8, toReceiver);
    put(r, 80, 1, "1");
    return r;
}

} // namespace spstest
