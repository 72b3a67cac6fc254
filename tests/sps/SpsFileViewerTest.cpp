// The SPS text-file grid viewer (rows, cells, edits, fills and the save behind a backup) and the SPS file
// check window (picking, cleaning, detecting and checking files), on real files in a temporary folder.
#include "SpsTestSupport.h"

#include "app/AppCommands.h"
#include "app/CommandTable.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "platform/TextCodec.h"
#include "sps/CheckSPSfiles.h"
#include "sps/EditPointrecord.h"
#include "sps/EditRelation.h"
#include "sps/Registration.h"
#include "sps/SpsCheck.h"
#include "sps/SpsFileGrid.h"
#include "sps/SpsImporter.h"
#include "sps/SpsLayout.h"
#include "sps/TableSPSFiles.h"
#include "support/AppFixture.h"
#include "support/TempDir.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sps;
using namespace spstest;
using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;

namespace {

class SpsFileViewer : public support::AppFixture {
protected:
    SpsFileViewer() : support::AppFixture({.windows = true}) {}

    void SetUp() override {
        support::AppFixture::SetUp();
        openMainFile();
        QDir().mkpath(m_dir.file(QStringLiteral("in")));
    }

    QString in(const QString& name) const { return m_dir.file(QStringLiteral("in/") + name); }
    QString file(const QString& name, const std::string& bytes) {
        const QString path = in(name);
        writeAll(path, QByteArray::fromStdString(bytes));
        return path;
    }
    QStringList folder() const {
        return QDir(m_dir.file(QStringLiteral("in"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    std::unique_ptr<CTableSPSFiles> view(const QString& path, const char* letter, int layout) {
        auto v = std::make_unique<CTableSPSFiles>(*m_app);
        v->m_fileName = QFileInfo(path).fileName();
        v->m_filePath = path;
        v->m_recordLetter = QString::fromLatin1(letter);
        v->m_spsVersion = layout;
        v->OnInitDialog();
        return v;
    }
    static QStringList column(const CTableSPSFiles& v, int c) {
        QStringList out;
        for (int r = 0; r < v.list()->GetItemCount(); ++r)
            out << v.list()->GetCellText(r, c);
        return out;
    }
    void save(CTableSPSFiles& v) {
        m_ui.expectMessage(QStringLiteral("File is saved"));
        v.OnSaveIntoFile();
    }
    // Selects a row and types text into one field of the record editor the grid opens on it.
    void editField(CTableSPSFiles& v, int row, int field, const QString& text) {
        v.list()->clearSelection();
        v.list()->SetItemSelected(row, true);
        m_ui.onModal<CEditPointrecord>([field, text](CEditPointrecord& d) {
            d.edit(field)->setText(text);
            d.OnOK();
            return d.result();
        });
        v.EditSelectedRow();
    }
    static QList<QByteArray> lines(const QByteArray& bytes) {
        QList<QByteArray> out = bytes.split('\n');
        if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
        return out;
    }
};

// A revision 2.1 receiver file: two H lines and three records, the second with a static correction "0".
std::string receivers21() {
    std::string r = "H00 SPS format version num.     SPS 2.1\r\nH26 Client: \xC5\x91rs\xC3\xA9g\r\n";
    r += point21('R', "1001", "2001") + "\r\n";
    r += with(point21('R', "1001", "2002"), 27, 4, "0") + "\r\n";
    r += point21('R', "1001", "2003") + "\r\n";
    return r;
}

TEST_F(SpsFileViewer, AnOldFileNumbersItsRowsByTheirLinesInTheFile) {
    std::string r = "H00 one\r\nH01 two\r\nH02 three\r\nH03 four\r\n";
    for (int i = 0; i < 100; ++i) {
        r += pointOld('R', "ALPHA-7", std::to_string(101 + i)) + "\r\n";
        if (i == 50) r += "\r\n";
    }
    auto v = view(file(QStringLiteral("old.R"), r), "R", SPS_VERSION_OLD);
    EXPECT_EQ(v->windowTitle(), in(QStringLiteral("old.R")) + QStringLiteral(" ( sps version = 1 )"));
    ASSERT_EQ(v->list()->GetItemCount(), 100);
    EXPECT_EQ(v->list()->GetCellText(0, GC_LINE_NUMBER), QStringLiteral("5."));
    // The empty line counts, as a text editor and the file checks count it.
    EXPECT_EQ(v->list()->GetCellText(50, GC_LINE_NUMBER), QStringLiteral("55."));
    EXPECT_EQ(v->list()->GetCellText(51, GC_LINE_NUMBER), QStringLiteral("57."));
    EXPECT_EQ(v->list()->GetCellText(99, GC_LINE_NUMBER), QStringLiteral("105."));
    EXPECT_EQ(v->list()->GetColumnCount(), 17);
    const QStringList expected = {"5.",  "80", "R",   "ALPHA-7",  "101",       "1",     "1",   "-12",   "12",
                                  "100", "15", "3.5", "650000.5", "5200000.2", "123.4", "123", "101500"};
    for (int c = 0; c < 17; ++c)
        EXPECT_EQ(v->list()->GetCellText(0, c), expected[c]) << c;
    const auto& progress = m_ui.progresses().back();
    EXPECT_TRUE(progress->titles().contains(QStringLiteral("Reading R file...")));
    EXPECT_EQ(progress->upper(), 105);
}

TEST_F(SpsFileViewer, PointFieldsOfAnUnknownLayoutStayEmpty) {
    auto v = view(file(QStringLiteral("a.R"), receivers21()), "R", 0);
    ASSERT_EQ(v->list()->GetItemCount(), 3);
    for (int c = 3; c <= 11; ++c)
        EXPECT_EQ(v->list()->GetCellText(0, c), QString()) << c;
    EXPECT_EQ(v->list()->GetCellText(0, 12), QStringLiteral("650000.5"));
    // Nothing can be saved without a layout.
    m_ui.expectMessage(
        QStringLiteral("You should select SPS version to be able to take the lines into pieces!"));
    v->OnSaveIntoFile();
    EXPECT_EQ(folder(), QStringList{"a.R"});
}

TEST_F(SpsFileViewer, ARecordOfAnotherLetterIsHiddenAndKeptByASave) {
    const std::string original = "H00 x\r\n" + point21('R', "1", "1") + "\r\n" + point21('S', "1", "9") +
                                 "\r\n" + point21('R', "1", "2") + "\r\n";
    const QString path = file(QStringLiteral("L1.R"), original);
    writeAll(m_dir.file(QStringLiteral("copy")), QByteArray::fromStdString(original));
    auto v = view(path, "R", SPS_VERSION_REV21);
    EXPECT_EQ(column(*v, GC_LINE_NUMBER), QStringList({"2.", "4."}));
    save(*v);
    // A save writes the lines it does not show as they were.
    EXPECT_EQ(readAll(path).mid(82), QByteArray::fromStdString(original));
    EXPECT_TRUE(readAll(path).startsWith("H26 File is copied by zelmor at "));
    // A line that is no row cannot be selected on opening.
    auto hidden = std::make_unique<CTableSPSFiles>(*m_app);
    hidden->m_filePath = path;
    hidden->m_recordLetter = QStringLiteral("R");
    hidden->m_spsVersion = SPS_VERSION_REV21;
    hidden->m_selectLine = 4;
    hidden->OnInitDialog();
    EXPECT_EQ(column(*hidden, GC_LINE_NUMBER), QStringList({"3.", "5."}));
    EXPECT_TRUE(hidden->list()->GetSelectedRows().empty());
    EXPECT_TRUE(sameBytes(in(QStringLiteral("L1(0).R")), m_dir.file(QStringLiteral("copy"))));
}

TEST_F(SpsFileViewer, ARelationGridTakesOnlyTheXRecords) {
    const std::string x =
        "H00 x\r\n" + rel21() + "\r\n\r\n" + rel21("5", "100") + "\r\nH26 later\r\n" + rel21() + "\r\n";
    auto v = view(file(QStringLiteral("L1.X"), x), "X", SPS_VERSION_REV21);
    EXPECT_EQ(v->list()->GetColumnCount(), 18);
    EXPECT_EQ(column(*v, GC_LINE_NUMBER), QStringList({"2.", "4.", "6."}));
    EXPECT_EQ(column(*v, GC_RPOINTS), QStringList({"240", "96", "240"}));
    EXPECT_EQ(v->list()->GetCellText(0, GC_FIELDS), QStringLiteral("1001"));
    EXPECT_EQ(v->list()->GetCellText(0, GC_FIELDS + 10), QStringLiteral("1002"));
    EXPECT_TRUE(m_ui.progresses().back()->titles().contains(QStringLiteral("Reading relation file...")));
    // An edit in the relation editor, and the records it saves.
    v->list()->SetItemSelected(1, true);
    m_ui.onModal<CEditRelation>([](CEditRelation& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit 4. relation line"));
        EXPECT_EQ(d.m_rpoints, QStringLiteral("96"));
        d.edit(8)->setText(QStringLiteral("10"));
        d.OnOK();
        return d.result();
    });
    v->EditSelectedRow();
    EXPECT_EQ(v->list()->GetCellText(1, GC_RPOINTS), QStringLiteral("6"));
    save(*v);
    // Every line stays where it was; only the edited record is written anew.
    const QList<QByteArray> saved = lines(readAll(in(QStringLiteral("L1.X"))));
    ASSERT_EQ(saved.size(), 7);
    EXPECT_TRUE(saved[0].startsWith("H26 File is modified by zelmor at "));
    EXPECT_EQ(saved[1], QByteArray("H00 x\r"));
    EXPECT_EQ(saved[2], QByteArray::fromStdString(rel21() + "\r"));
    EXPECT_EQ(saved[3], QByteArray("\r"));
    EXPECT_EQ(saved[4], QByteArray::fromStdString(rel21("5", "10") + "\r"));
    EXPECT_EQ(saved[5], QByteArray("H26 later\r"));
    EXPECT_EQ(saved[6], QByteArray::fromStdString(rel21() + "\r"));
    // The grid goes on with the saved file's lines.
    EXPECT_EQ(column(*v, GC_LINE_NUMBER), QStringList({"3.", "5.", "7."}));
}

TEST_F(SpsFileViewer, ASaveWithoutEditsKeepsEveryValueBehindABackup) {
    const std::string original = receivers21();
    const QString path = file(QStringLiteral("L1.R"), original);
    writeAll(m_dir.file(QStringLiteral("copy")), QByteArray::fromStdString(original));
    auto v = view(path, "R", SPS_VERSION_REV21);
    EXPECT_EQ(v->list()->GetCellText(0, 8), QStringLiteral("12.5"));
    EXPECT_EQ(v->list()->GetCellText(1, 7), QString());
    // A selection is no change.
    v->list()->SetItemSelected(1, true);
    save(*v);
    EXPECT_EQ(v->backupPath(), in(QStringLiteral("L1(0).R")));
    EXPECT_TRUE(sameBytes(in(QStringLiteral("L1(0).R")), m_dir.file(QStringLiteral("copy"))));
    const QList<QByteArray> saved = lines(readAll(path));
    ASSERT_EQ(saved.size(), 6);
    EXPECT_EQ(saved[0].size(), 81);
    EXPECT_TRUE(saved[0].startsWith("H26 File is copied by zelmor at "));
    EXPECT_EQ(saved[1], QByteArray("H00 SPS format version num.     SPS 2.1\r"));
    // The header's 'ő' stays as the UTF-8 file holds it.
    EXPECT_EQ(saved[2], QByteArray("H26 Client: \xC5\x91rs\xC3\xA9g\r"));
    EXPECT_EQ(saved[3], QByteArray::fromStdString(point21('R', "1001", "2001") + "\r"));
    // A record that was not edited is written as it was: its static correction "0" stays.
    EXPECT_EQ(saved[4], QByteArray::fromStdString(with(point21('R', "1001", "2002"), 27, 4, "0") + "\r"));
    EXPECT_EQ(saved[5], QByteArray::fromStdString(point21('R', "1001", "2003") + "\r"));

    // A second save writes its note above the first and keeps a second backup.
    save(*v);
    const QList<QByteArray> again = lines(readAll(path));
    ASSERT_EQ(again.size(), 7);
    EXPECT_TRUE(again[0].startsWith("H26 File is copied by zelmor at "));
    EXPECT_EQ(again[1], saved[0]);
    EXPECT_EQ(folder(), (QStringList{"L1(0).R", "L1(1).R", "L1.R"}));
    EXPECT_EQ(v->currentColumn(), GC_LENGTH);
}

TEST_F(SpsFileViewer, AnEditIsSavedAsModifiedAndAnOverWideCellIsRefused) {
    const QString path = file(QStringLiteral("L1.R"), receivers21());
    auto v = view(path, "R", SPS_VERSION_REV21);
    v->list()->SetItemSelected(2, true);
    m_ui.onModal<CEditPointrecord>([](CEditPointrecord& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit 5. line of receivers table"));
        EXPECT_EQ(d.edit(1)->text(), QStringLiteral("2003"));
        d.edit(1)->setText(QStringLiteral("12345678901"));
        d.OnOK();
        return d.result();
    });
    v->EditSelectedRow();
    EXPECT_TRUE(v->modified());
    m_ui.expectMessage(QStringLiteral("5. line: point_number=12345678901 > 10"));
    v->OnSaveIntoFile();
    EXPECT_EQ(folder(), QStringList{"L1.R"});

    m_ui.onModal<CEditPointrecord>([](CEditPointrecord& d) {
        d.edit(1)->setText(QStringLiteral("3003"));
        d.OnOK();
        return d.result();
    });
    v->EditSelectedRow();
    save(*v);
    const QList<QByteArray> saved = lines(readAll(path));
    EXPECT_TRUE(saved[0].startsWith("H26 File is modified by zelmor at "));
    EXPECT_EQ(saved[5], QByteArray::fromStdString(point21('R', "1001", "3003") + "\r"));
}

TEST_F(SpsFileViewer, ASaveThatCannotWriteLeavesTheOriginalAlone) {
    const std::string original = receivers21();
    const QString path = file(QStringLiteral("L1.R"), original);
    auto v = view(path, "R", SPS_VERSION_REV21);
    const QString dir = m_dir.file(QStringLiteral("in"));
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    // Permissions do not stop the super-user: a file-size limit stops the write instead.
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (geteuid() == 0) {
        rlimit small = before;
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    m_ui.expectMessage(QStringLiteral("file can not be"));
    v->OnSaveIntoFile();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readAll(path), QByteArray::fromStdString(original));
    EXPECT_EQ(folder(), QStringList{"L1.R"});

    // A backup that cannot be made stops the save as well.
    QString error;
    EXPECT_FALSE(
        SaveSpsFile(path, m_dir.file(QStringLiteral("missing/L1(0).R")), QByteArray("H26\r\n"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(path), QByteArray::fromStdString(original));
    EXPECT_EQ(folder(), QStringList{"L1.R"});

    // A new file that cannot be written after the backup was made takes the backup away again.
    const QByteArray longer = QByteArray::fromStdString(original) + QByteArray(64, 'H');
    rlimit between = before;
    between.rlim_cur = rlim_t(original.size() + 32);
    const auto again = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &between);
    const bool saved = SaveSpsFile(path, in(QStringLiteral("L1(0).R")), longer, error);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, again);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.contains(QStringLiteral("file can not be written!")));
    EXPECT_EQ(readAll(path), QByteArray::fromStdString(original));
    EXPECT_EQ(folder(), QStringList{"L1.R"});
}

// Files as other programs write them: a save with no edit writes the note in the file's own encoding and
// first line end, then every byte of the file as it was (a byte-order mark stays first).
struct KeptFile {
    const char* name;
    std::string bytes;
    // The note's line end, and whether the file begins with a byte-order mark.
    const char* end;
    bool bom;
};

TEST_F(SpsFileViewer, ASaveWithoutEditsWritesEveryLineAsItWas) {
    const std::string letters = "H26 \xC3\x85lesund \xC3\x98st 12 m\xC2\xB2\n"
                                "H26 \xC5\x90rs\xC3\xA9g caf\xC3\xA9 \xC3\x96ld\n";
    const KeptFile cases[] = {
        {"utf8lf.R", letters + point21('R', "1001", "2001") + "\n" + point21('R', "1001", "2002") + "\n",
         "\n", false},
        {"bom.R", "\xEF\xBB\xBF" + letters + point21() + "\r\n", "\n", true},
        {"cp1250.R", "H26 \xD5rs\xE9g\r\n" + point21() + "\r" + point21('R', "1001", "2002"), "\r\n", false},
        {"mixed.R", "H00\r" + point21() + "\r\n\n" + point21('R', "1001", "2002") + "\n", "\r", false},
    };
    for (const KeptFile& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name), c.bytes);
        auto v = view(path, "R", SPS_VERSION_REV21);
        save(*v);
        const QByteArray saved = readAll(path);
        const QByteArray original = QByteArray::fromStdString(c.bytes);
        const qsizetype start = c.bom ? 3 : 0;
        EXPECT_EQ(saved.left(start), original.left(start));
        const QByteArray note = saved.mid(start, 80 + qsizetype(std::strlen(c.end)));
        EXPECT_TRUE(note.startsWith("H26 File is copied by zelmor at ")) << note.toStdString();
        EXPECT_TRUE(note.endsWith(c.end));
        EXPECT_EQ(saved.mid(start + note.size()), original.mid(start));
    }
    // The letters of the UTF-8 file read as they were written.
    EXPECT_TRUE(platform::decodeText(readAll(in(QStringLiteral("utf8lf.R"))))
                    .contains(QStringLiteral("\nH26 Őrség café Öld\n")));
}

// An edited record is written in the file's own encoding with its line's own end, one byte per letter: a
// letter that UTF-8 writes in more bytes, in a UTF-8 file, and a letter the code page of a Windows-1250 file
// lacks are refused before anything is written.
TEST_F(SpsFileViewer, AnEditedRecordIsWrittenInTheFilesOwnEncoding) {
    const std::string utf8 = "H26 \xC3\x85lesund\n" + pointOld('R', "ALPHA-7", "101") + "\n" +
                             pointOld('R', "ALPHA-7", "102") + "\n";
    const std::string cp1250 = "H26 \xD5rs\xE9g\r\n" + pointOld('R', "ALPHA-7", "101") + "\r\n" +
                               pointOld('R', "ALPHA-7", "102") + "\r\n";
    const auto rename = [&](CTableSPSFiles& v, const QString& name) { editField(v, 1, 0, name); };
    const QString u = file(QStringLiteral("u.R"), utf8);
    auto uv = view(u, "R", SPS_VERSION_OLD);
    rename(*uv, QStringLiteral("ØSTÅ-²"));
    m_ui.expectMessage(
        QStringLiteral("3. line: line_number=ØSTÅ-²: 'Ø' takes more than one byte in this UTF-8 "
                       "file and would shift the columns after it"));
    uv->OnSaveIntoFile();
    EXPECT_EQ(readAll(u), QByteArray::fromStdString(utf8));
    EXPECT_EQ(folder(), (QStringList{"u.R"}));
    rename(*uv, QStringLiteral("OSTA-2"));
    save(*uv);
    const QList<QByteArray> saved = lines(readAll(u));
    ASSERT_EQ(saved.size(), 4);
    EXPECT_EQ(saved[1], QByteArray("H26 \xC3\x85lesund"));
    EXPECT_EQ(saved[2], QByteArray::fromStdString(pointOld('R', "ALPHA-7", "101")));
    EXPECT_EQ(saved[3],
              QByteArray::fromStdString(with(pointOld('R', "ALPHA-7", "102"), 2, 16, "OSTA-2", false)));

    const QString w = file(QStringLiteral("w.R"), cp1250);
    auto wv = view(w, "R", SPS_VERSION_OLD);
    rename(*wv, QStringLiteral("ŐRS-Å"));
    m_ui.expectMessage(
        QStringLiteral("3. line: line_number=ŐRS-Å: 'Å' cannot be written in the file's code page "
                       "(Windows-1250)"));
    wv->OnSaveIntoFile();
    EXPECT_EQ(folder(), (QStringList{"u(0).R", "u.R", "w.R"}));
    EXPECT_EQ(readAll(w), QByteArray::fromStdString(cp1250));
    rename(*wv, QStringLiteral("ŐRS-7"));
    save(*wv);
    const QList<QByteArray> written = lines(readAll(w));
    ASSERT_EQ(written.size(), 4);
    EXPECT_EQ(written[1], QByteArray("H26 \xD5rs\xE9g\r"));
    EXPECT_EQ(written[3], QByteArray::fromStdString(
                              with(pointOld('R', "ALPHA-7", "102"), 2, 16, "\xD5RS-7", false) + "\r"));
}

// A file changed on disk after the viewer read it (in the text editor "Show file" opens) is not saved over.
TEST_F(SpsFileViewer, AFileChangedOnDiskSinceItWasReadIsNotOverwritten) {
    const QString path = file(QStringLiteral("L1.R"), receivers21());
    // A change that keeps the file's size.
    {
        auto v = view(path, "R", SPS_VERSION_REV21);
        std::string sameSize = receivers21();
        sameSize[sameSize.size() - 3] = '9';
        writeAll(path, QByteArray::fromStdString(sameSize));
        m_ui.expectMessage(path +
                           QStringLiteral(" was changed on disk since it was read; it was not saved."));
        v->OnSaveIntoFile();
        EXPECT_EQ(readAll(path), QByteArray::fromStdString(sameSize));
        EXPECT_EQ(folder(), QStringList{"L1.R"});
        writeAll(path, QByteArray::fromStdString(receivers21()));
    }
    auto v = view(path, "R", SPS_VERSION_REV21);
    const QByteArray changed =
        QByteArray::fromStdString(receivers21() + point21('R', "1001", "2004") + "\r\n");
    writeAll(path, changed);
    editField(*v, 0, 1, QStringLiteral("3001"));
    const QString refusal = path + QStringLiteral(" was changed on disk since it was read; it was not saved. "
                                                  "Open it again to see the changes.");
    m_ui.expectMessage(refusal);
    v->OnSaveIntoFile();
    EXPECT_EQ(readAll(path), changed);
    EXPECT_EQ(folder(), QStringList{"L1.R"});
    // It stays refused until the file is read again; then the save keeps the change.
    m_ui.expectMessage(refusal);
    v->OnSaveIntoFile();
    auto again = view(path, "R", SPS_VERSION_REV21);
    EXPECT_EQ(again->list()->GetItemCount(), 4);
    save(*again);
    EXPECT_EQ(readAll(path).mid(82), changed);
    EXPECT_EQ(readAll(in(QStringLiteral("L1(0).R"))), changed);
}

// A letter typed into a record of a file without any letter above ASCII, and of a UTF-8 file, and fields
// edited in a record whose time runs past column 80: the record keeps its byte columns and every byte
// outside the edited field, the grid shows each field as the import reads it, and the saved file is read by
// the program's own check and import as the grid showed it.
struct TypedRecord {
    const char* name;
    // The H line above the records: ASCII alone, or UTF-8 letters.
    std::string header;
    // The second record, on line 3.
    std::string record;
    // The editor's field and what is typed into it.
    int field;
    const char* typed;
    // The save's refusal; empty when the save goes through.
    const char* refusal;
    // The record as saved (after a refusal, with `retyped`), its check and what the import stores of it.
    const char* retyped;
    std::string saved;
    const char* check;
    const char* stored;
};

TEST_F(SpsFileViewer, ATypedLetterAndALongRecordKeepTheirColumnsAndImportAsShown) {
    const std::string ascii = "H00 SPS format version num.     SPS 2.1";
    const std::string utf8 = "H26 Client: \xC5\x90rs\xC3\xA9g";
    const std::string plain = point21('R', "1001", "2002");
    const std::string longTime = with(plain, 75, 9, "101500123");
    const TypedRecord cases[] = {
        // One byte in Windows-1250, as the program's data files are written; the check takes no letter
        // above ASCII in a record, however it is written, and says so rather than a length.
        {"ascii", ascii, plain, 3, "É1", "", nullptr, with(plain, 25, 2, std::string("\xC9") + "1", false),
         "wrong character in line 4. of R file", "É1|200200|101500"},
        {"utf8", utf8, plain, 3, "É1",
         "3. line: point_code=É1: 'É' takes more than one byte in this UTF-8 file and would shift the "
         "columns "
         "after it",
         "E1", with(plain, 25, 2, "E1", false), "", "E1|200200|101500"},
        // Windows-1250 bytes that read as UTF-8 would come back as another letter.
        {"ascii-reads-utf8", ascii, plain, 3, "ĂŤ",
         "3. line: point_code=ĂŤ would be read back from the file as 'Í'", "Ő1",
         with(plain, 25, 2, std::string("\xD5") + "1", false), "wrong character in line 4. of R file",
         "Ő1|200200|101500"},
        // The time read to the end of the line stays to its last digit.
        {"long", ascii, longTime, 1, "3002", "", nullptr, with(longTime, 12, 10, "3002"),
         "4. line length is 83 in R file", "G1|300200|101500123"},
        // A time typed over one shown whole replaces it whole: the record is 80 columns again.
        {"long-time", ascii, longTime, 13, "101600", "", nullptr, with(plain, 75, 6, "101600"), "",
         "G1|200200|101600"},
        // A time wider than its columns would leave the record too long for the check.
        {"long-time-wide", ascii, longTime, 13, "101600124", "3. line: hhmmss=101600124 > 6", "101600",
         with(plain, 75, 6, "101600"), "", "G1|200200|101600"},
    };
    int line = 0;
    for (const TypedRecord& c : cases) {
        SCOPED_TRACE(c.name);
        ++line;
        const QString folderName = QString::fromLatin1(c.name);
        QDir().mkpath(in(folderName));
        const auto at = [&](const char* name) {
            return in(folderName + QLatin1Char('/') + QLatin1String(name));
        };
        const std::string original =
            c.header + "\r\n" + point21('R', "1001", "2001") + "\r\n" + c.record + "\r\n";
        writeAll(at("L.R"), QByteArray::fromStdString(original));
        writeAll(at("L.S"), QByteArray::fromStdString(point21('S') + "\r\n"));
        writeAll(at("L.X"), QByteArray::fromStdString(rel21("1", "2", "1", "2001", "2002") + "\r\n"));

        auto v = view(at("L.R"), "R", SPS_VERSION_REV21);
        // The time as the import reads it: from column 75 to the end of the line, at most 9 characters.
        EXPECT_EQ(v->list()->GetCellText(1, GC_FIELDS + 13),
                  QString::fromStdString(c.record.substr(74, 9)).trimmed());
        editField(*v, 1, c.field, QString::fromUtf8(c.typed));
        if (*c.refusal) {
            m_ui.expectMessage(QString::fromUtf8(c.refusal));
            v->OnSaveIntoFile();
            EXPECT_EQ(readAll(at("L.R")), QByteArray::fromStdString(original));
            EXPECT_FALSE(QFileInfo::exists(at("L(0).R")));
            editField(*v, 1, c.field, QString::fromUtf8(c.retyped));
        }
        save(*v);
        const QList<QByteArray> saved = lines(readAll(at("L.R")));
        ASSERT_EQ(saved.size(), 4);
        EXPECT_EQ(saved[1], QByteArray::fromStdString(c.header + "\r"));
        EXPECT_EQ(saved[3], QByteArray::fromStdString(c.saved + "\r"));
        // The grid reads the saved file as it was typed.
        EXPECT_EQ(v->list()->GetCellText(1, GC_FIELDS + c.field),
                  QString::fromUtf8(*c.refusal ? c.retyped : c.typed));
        const QString shownTime = v->list()->GetCellText(1, GC_FIELDS + 13);

        CSpsCheck check;
        QString message, text;
        EXPECT_EQ(check.CheckPointFile(at("L.R"), SPS_VERSION_REV21, 'R', message, text), *c.check ? 0 : 1);
        EXPECT_EQ(message.section(QLatin1Char('\n'), 0, 0), QString::fromLatin1(c.check));

        support::execOrFail(*m_app->m_mainDb,
                            QStringLiteral("INSERT INTO alines (xid,line) VALUES (%1,'A-%1')").arg(line));
        CSpsImporter importer(*m_app);
        importer.m_dimension = QStringLiteral("2D");
        importer.m_lineId = QString::number(line);
        importer.m_aprojectId = QStringLiteral("0");
        importer.m_spsVersion = SPS_VERSION_REV21;
        importer.m_receiverFile = at("L.R");
        importer.m_sourceFile = at("L.S");
        importer.m_relationFile = at("L.X");
        support::RecordingProgress progress;
        ASSERT_EQ(importer.InsertFiles(progress), CSpsImporter::Outcome::Loaded)
            << importer.m_message.toStdString();
        QByteArray out;
        runTool(
            QStringLiteral("sqlite3"),
            {m_dir.file(QStringLiteral("2DSPS_00001_01000.db")),
             QStringLiteral("SELECT point_code,point_number,hhmmss FROM receivers WHERE id=%1 ORDER BY rowid")
                 .arg(line)},
            &out);
        EXPECT_EQ(QString::fromUtf8(out).trimmed().split(QLatin1Char('\n')).value(1),
                  QString::fromUtf8(c.stored));
        // What the import stores is what the grid showed.
        EXPECT_EQ(shownTime, QString::fromUtf8(c.stored).section(QLatin1Char('|'), 2));
    }
}

// Runs body as the user "nobody" in a forked child where the test runs as root (permissions do not stop
// the super-user), else here; its result, false when the child failed.
bool asNobody(const std::function<bool()>& body) {
    if (::geteuid() != 0) return body();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A read-only file (as copied from a contractor's medium) in the person's own folder is saved: the old file
// becomes the backup and the new one keeps its mode.
TEST_F(SpsFileViewer, AReadOnlyFileInAWritableFolderIsSaved) {
    const std::string original = receivers21();
    const QString path = file(QStringLiteral("L1.R"), original);
    const QByteArray folderName = QFile::encodeName(m_dir.file(QStringLiteral("in")));
    if (::geteuid() == 0) {
        // The folder and the file are that user's own, and the folders above let it pass.
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
        ASSERT_EQ(::chown(folderName.constData(), 65534, 65534), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    // The grid's save, as that user: the record edited, the note above.
    const bool saved = asNobody([&] {
        SpsFileRows rows('R', SPS_VERSION_REV21);
        QString error;
        if (!rows.load(path, nullptr, QString())) return false;
        rows.setCell(0, GC_FIELDS + 1, QStringLiteral("3001"));
        return rows.save(path, in(QStringLiteral("L1(0).R")),
                         QStringLiteral("H26 File is modified by zelmor"), error);
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(readAll(in(QStringLiteral("L1(0).R"))), QByteArray::fromStdString(original));
    const QList<QByteArray> written = lines(readAll(path));
    ASSERT_EQ(written.size(), 6);
    EXPECT_TRUE(written[0].startsWith("H26 File is modified by zelmor"));
    EXPECT_EQ(written[3], QByteArray::fromStdString(point21('R', "1001", "3001") + "\r"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    // The window's own save of the same file, as this user.
    auto again = view(path, "R", SPS_VERSION_REV21);
    save(*again);
    EXPECT_EQ(folder(), (QStringList{"L1(0).R", "L1(1).R", "L1.R"}));
}

// A file opened through a symbolic link to a copy in another folder: the link becomes the backup beside
// it, the saved file takes the link's place, and the copy the link pointed at stays as it was.
TEST_F(SpsFileViewer, ALinkedFileIsSavedBesideTheLinkAndItsTargetStays) {
    const std::string original = receivers21();
    const QString archive = m_dir.file(QStringLiteral("archive"));
    QDir().mkpath(archive);
    const QString target = QDir(archive).filePath(QStringLiteral("L1.R"));
    writeAll(target, QByteArray::fromStdString(original));
    const QString link = in(QStringLiteral("L1.R"));
    ASSERT_TRUE(QFile::link(QStringLiteral("../archive/L1.R"), link));
    // A link whose target is gone holds the first backup name.
    ASSERT_TRUE(QFile::link(QStringLiteral("gone.R"), in(QStringLiteral("L1(0).R"))));
    auto v = view(link, "R", SPS_VERSION_REV21);
    editField(*v, 2, 1, QStringLiteral("3003"));
    save(*v);
    EXPECT_EQ(readAll(target), QByteArray::fromStdString(original));
    EXPECT_EQ(QDir(archive).entryList(QDir::Files | QDir::Hidden), QStringList{"L1.R"});
    EXPECT_EQ(v->backupPath(), in(QStringLiteral("L1(1).R")));
    EXPECT_EQ(QDir(m_dir.file(QStringLiteral("in")))
                  .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"L1(0).R", "L1(1).R", "L1.R"}));
    const QFileInfo backup(in(QStringLiteral("L1(1).R")));
    EXPECT_TRUE(backup.isSymLink());
    EXPECT_EQ(backup.symLinkTarget(), QFileInfo(target).absoluteFilePath());
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    const QList<QByteArray> saved = lines(readAll(link));
    ASSERT_EQ(saved.size(), 6);
    EXPECT_EQ(saved[5], QByteArray::fromStdString(point21('R', "1001", "3003") + "\r"));
}

TEST_F(SpsFileViewer, FillColumnNeedsTheRightARowAndAColumn) {
    const QString path = file(QStringLiteral("L1.R"), receivers21());
    auto v = view(path, "R", SPS_VERSION_REV21);
    m_app->m_mayEdit = 0;
    m_ui.expectMessage(QStringLiteral("Only 'administrator' can modify the table!"));
    v->OnFillColumn();
    EXPECT_EQ(v->buildContextMenu(), nullptr);
    m_app->m_mayEdit = 1;
    m_ui.expectMessage(QStringLiteral("No row is selected!"));
    v->OnFillColumn();
    v->list()->SetItemSelected(0, true);
    m_ui.expectMessage(QStringLiteral("No column is selected!"));
    v->OnFillColumn();
    v->sortColumnChanged(*v->list(), 0);
    m_ui.expectMessage(QStringLiteral("No column is selected!"));
    v->OnFillColumn();

    save(*v);
    EXPECT_FALSE(v->modified());
    v->list()->clearSelection();
    v->list()->SetItemSelected(0, true);
    v->list()->SetItemSelected(1, true);
    m_ui.onModal<CGetString>([](CGetString& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Set 2 selected cells of column 'length'!"));
        d.edit()->setText(QStringLiteral("7"));
        d.OnOK();
        return d.result();
    });
    v->OnFillColumn();
    EXPECT_EQ(column(*v, GC_LENGTH), QStringList({"7", "7", "80"}));
    EXPECT_TRUE(v->modified());

    // The context menu, and deleting a row.
    QMenu* menu = v->buildContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(menu->actions().at(1)->isEnabled());
    // The save put its note above the records: they are numbered by the lines of the saved file.
    m_ui.expectMessage(QStringLiteral("Are you sure to delete Row: 4"), IDNO);
    v->OnDelete();
    EXPECT_EQ(v->list()->GetItemCount(), 3);
    m_ui.expectMessage(QStringLiteral("Are you sure to delete Row: 4"), IDYES);
    v->OnDelete();
    EXPECT_EQ(column(*v, GC_LINE_NUMBER), QStringList({"5.", "6."}));
    EXPECT_EQ(column(*v, GC_LENGTH), QStringList({"7", "80"}));
    // A save leaves the deleted record's line out and keeps the others.
    save(*v);
    const QList<QByteArray> saved = lines(readAll(path));
    ASSERT_EQ(saved.size(), 6);
    EXPECT_TRUE(saved[0].startsWith("H26 File is modified by zelmor at "));
    EXPECT_TRUE(saved[1].startsWith("H26 File is copied by zelmor at "));
    EXPECT_EQ(saved[4], QByteArray::fromStdString(with(point21('R', "1001", "2002"), 27, 4, "0") + "\r"));
    EXPECT_EQ(saved[5], QByteArray::fromStdString(point21('R', "1001", "2003") + "\r"));
}

class CheckSpsFiles : public support::AppFixture {
protected:
    CheckSpsFiles() : support::AppFixture({.windows = true}) {}
    void SetUp() override {
        support::AppFixture::SetUp();
        openMainFile();
    }
    QString file(const QString& name, const std::string& bytes) {
        const QString path = m_dir.file(name);
        writeAll(path, QByteArray::fromStdString(bytes));
        return path;
    }
    static QStringList row(const CCheckSPSfiles& d, int r) {
        QStringList out;
        for (int c = 0; c < 7; ++c)
            out << d.list()->GetCellText(r, c);
        return out;
    }
};

TEST_F(CheckSpsFiles, MissingCompanionsAreListedAndReported) {
    const QString r = file(QStringLiteral("L1.r"), point21() + "\r\n");
    CCheckSPSfiles d(*m_app);
    d.OnInitDialog();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Check and see SPS files"));
    EXPECT_FALSE(d.recheckButton()->isEnabled());
    EXPECT_EQ(d.versionCombo()->currentText(), QStringLiteral("?"));
    EXPECT_EQ(d.typeCombo()->currentText(), QStringLiteral("2D"));
    EXPECT_EQ(d.selectLabel()->text(), QStringLiteral("click here to select SPS files!"));
    EXPECT_EQ(d.selectLabel()->m_textColor, m_app->m_colorclick);
    m_ui.queueOpenFileNames({r});
    emit d.selectLabel()->clicked();
    ASSERT_EQ(d.list()->GetItemCount(), 3);
    EXPECT_EQ(row(d, 0), (QStringList{"L1.r", "2.1", "OK", "", "", "", "R"}));
    EXPECT_EQ(row(d, 1), (QStringList{"L1.s", "", "", "", "file does not exist!", "", "S"}));
    EXPECT_EQ(row(d, 2), (QStringList{"L1.x", "", "", "", "file does not exist!", "", "X"}));
    EXPECT_TRUE(d.recheckButton()->isEnabled());
    EXPECT_EQ(d.folder(), m_dir.path());
    EXPECT_TRUE(m_ui.progresses().back()->titles().contains(QStringLiteral("Checking SPS files...")));
    d.typeCombo()->setCurrentIndex(1);
    EXPECT_EQ(d.type(), 3);
}

TEST_F(CheckSpsFiles, VersionChoicesCheckAndTabsStopTheSelection) {
    // Upper case extensions with a suffix find their companions in the same case.
    const QString r = file(QStringLiteral("L2.R12"), "H00 only headers\r\n");
    file(QStringLiteral("L2.S12"), point21('S') + "\r\n");
    file(QStringLiteral("L2.X12"), rel21() + "\r\n");
    CCheckSPSfiles d(*m_app);
    d.OnInitDialog();
    m_ui.queueOpenFileNames({r});
    d.OnSelectFiles();
    EXPECT_EQ(row(d, 0), (QStringList{"L2.R12", "?", "", "", "", "", "R"}));
    EXPECT_EQ(row(d, 1), (QStringList{"L2.S12", "2.1", "OK", "", "", "", "S"}));
    EXPECT_EQ(row(d, 2), (QStringList{"L2.X12", "2.1", "OK", "", "", "", "X"}));

    m_ui.expectMessage(QStringLiteral("No selectet SPS files!"));
    d.versionCombo()->setCurrentIndex(1);
    d.list()->SetItemSelected(0, true);
    d.versionCombo()->setCurrentIndex(2);
    EXPECT_EQ(row(d, 0), (QStringList{"L2.R12", "2.1", "OK", "", "", "", "R"}));

    // A version edited in place checks the list again.
    const QString old = QStringLiteral("1.0");
    d.list()->EndLabelEdit(2, CCheckSPSfiles::COL_VERSION, &old);
    EXPECT_EQ(d.list()->GetCellText(2, CCheckSPSfiles::COL_CHECK), QStringLiteral("wrong!"));
    EXPECT_FALSE(d.list()->GetCellText(2, CCheckSPSfiles::COL_ERROR).isEmpty());

    // A TAB ends the selection at its file.
    const QString tabbed = file(QStringLiteral("T.R"), "R\t1\r\n");
    CCheckSPSfiles t(*m_app);
    t.OnInitDialog();
    m_ui.queueOpenFileNames({tabbed});
    t.OnSelectFiles();
    ASSERT_EQ(t.list()->GetItemCount(), 1);
    EXPECT_EQ(t.list()->GetCellText(0, CCheckSPSfiles::COL_CLEAN), QStringLiteral("tab found in R"));
    EXPECT_FALSE(t.recheckButton()->isEnabled());
}

TEST_F(CheckSpsFiles, ADoubleClickNeedsAVersionAndOpensTheViewer) {
    const QString r = file(QStringLiteral("L3.R"), "H00 only headers\r\n");
    file(QStringLiteral("L3.S"), point21('S') + "\r\n");
    CCheckSPSfiles d(*m_app);
    d.OnInitDialog();
    m_ui.queueOpenFileNames({r});
    d.OnSelectFiles();
    m_ui.expectMessage(QStringLiteral("No selected file!"));
    d.OnListDoubleClick();
    d.list()->SetItemSelected(0, true);
    m_ui.expectMessage(
        QStringLiteral("You should select SPS version to be able to take the lines into pieces!"));
    d.OnListDoubleClick();
    d.list()->clearSelection();
    d.list()->SetItemSelected(2, true);
    m_ui.expectMessage(QStringLiteral("file does not exist!"));
    d.OnListDoubleClick();
    d.list()->clearSelection();
    d.list()->SetItemSelected(1, true);
    m_ui.onModal<CTableSPSFiles>([&](CTableSPSFiles& v) {
        EXPECT_EQ(v.m_fileName, QStringLiteral("L3.S"));
        EXPECT_EQ(v.m_recordLetter, QStringLiteral("S"));
        EXPECT_EQ(v.windowTitle(),
                  m_dir.file(QStringLiteral("L3.S")) + QStringLiteral(" ( sps version = 2 )"));
        EXPECT_EQ(v.list()->GetItemCount(), 1);
        return IDCANCEL;
    });
    d.OnListDoubleClick();
}

// A file with a header line and two empty lines before a record whose number field holds a letter: the
// line the check names is the row label the viewer shows that record under, the viewer opened from the
// check's row selects that record, and mending it there and saving changes that line alone.
struct MendCase {
    const char* file;
    char letter;
    int layout;
    // A record with its ordinal put into it and value in the field the check will name.
    std::string (*record)(const std::string& ordinal, const std::string& value);
    // The editor field (and the grid column after the first three) holding that value.
    int field;
    const char* caption;
    const char* good;
    const char* bad;
};

const MendCase kMendCases[] = {
    {"L1.R", 'R', SPS_VERSION_REV21,
     [](const std::string& n, const std::string& v) { return with(point21('R', "1001", n), 47, 9, v); }, 9,
     "Map grid easting", "650000.5", "65A000.5"},
    {"L1.S", 'S', SPS_VERSION_REV21,
     [](const std::string& n, const std::string& v) { return with(point21('S', "1001", n), 47, 9, v); }, 9,
     "Map grid easting", "650000.5", "65A000.5"},
    {"L1.R", 'R', SPS_VERSION_OLD,
     [](const std::string& n, const std::string& v) { return with(pointOld('R', "ALPHA-7", n), 47, 9, v); },
     9, "Map grid easting", "650000.5", "65A000.5"},
    {"L1.X", 'X', SPS_VERSION_REV21,
     [](const std::string& n, const std::string& v) {
         return with(rel21("1", "240", "1", v, "1240"), 8, 8, n);
     },
     11, "from receiver", "1001", "10A1"},
};

TEST_F(CheckSpsFiles, TheLineACheckNamesIsTheViewersRowAndItsMendChangesThatLineAlone) {
    int folderNumber = 0;
    for (const MendCase& c : kMendCases) {
        SCOPED_TRACE(c.file + std::to_string(c.layout));
        const QString folder = QStringLiteral("case%1").arg(folderNumber++);
        QDir().mkpath(m_dir.file(folder));
        const auto at = [&](const char* name) { return m_dir.file(folder + QLatin1Char('/') + name); };
        // Lines 1 to 8: a header, a record, two empty lines, a record, the faulty record, two more records.
        const std::string original = "H00 SPS format version num.     SPS 2.1\r\n" +
                                     c.record("2001", c.good) + "\r\n\r\n\r\n" + c.record("2002", c.good) +
                                     "\r\n" + c.record("2003", c.bad) + "\r\n" + c.record("2004", c.good) +
                                     "\r\n" + c.record("2005", c.good) + "\r\n";
        const QString path = at(c.file);
        writeAll(path, QByteArray::fromStdString(original));
        // The check starts from the R file; a companion that is not there only gets a row of its own.
        if (c.letter != 'R')
            writeAll(at("L1.R"), QByteArray::fromStdString(
                                     (c.layout == SPS_VERSION_OLD ? pointOld() : point21()) + "\r\n"));

        CCheckSPSfiles d(*m_app);
        d.OnInitDialog();
        m_ui.queueOpenFileNames({at("L1.R")});
        emit d.selectLabel()->clicked();
        int row = -1;
        for (int r = 0; r < d.list()->GetItemCount(); ++r)
            if (d.list()->GetCellText(r, CCheckSPSfiles::COL_TYPE) == QString(QLatin1Char(c.letter))) row = r;
        ASSERT_GE(row, 0);
        const QString letter(QLatin1Char(c.letter));
        EXPECT_EQ(d.list()->GetCellText(row, CCheckSPSfiles::COL_VERSION), spsVersionText(c.layout));
        EXPECT_EQ(d.list()->GetCellText(row, CCheckSPSfiles::COL_CHECK), QStringLiteral("wrong!"));
        const QString named = QStringLiteral("Not a number in line 6. of %1 file: %2 '%3'")
                                  .arg(letter, QString::fromLatin1(c.caption), QString::fromLatin1(c.bad));
        EXPECT_EQ(d.list()->GetCellText(row, CCheckSPSfiles::COL_ERROR), named + QLatin1Char('\n') + path);

        d.list()->SetItemSelected(row, true);
        m_ui.onModal<CTableSPSFiles>([&](CTableSPSFiles& v) {
            // The row labelled with the check's number is the faulty record, and it is the one selected.
            QStringList labels;
            for (int r = 0; r < v.list()->GetItemCount(); ++r)
                labels << v.list()->GetCellText(r, GC_LINE_NUMBER);
            EXPECT_EQ(labels, QStringList({"2.", "5.", "6.", "7.", "8."}));
            const std::vector<int> selected = v.list()->GetSelectedRows();
            EXPECT_EQ(selected, std::vector<int>{int(labels.indexOf(QStringLiteral("6.")))});
            if (selected.size() != 1) return IDCANCEL;
            EXPECT_EQ(v.list()->GetCellText(selected.front(), GC_LINE_NUMBER), QStringLiteral("6."));
            EXPECT_EQ(v.list()->GetCellText(selected.front(), GC_FIELDS + c.field),
                      QString::fromLatin1(c.bad));
            // Mended in the record editor, which the grid's double click opens on the selected row.
            const auto mend = [&](auto& editor) {
                EXPECT_EQ(editor.edit(c.field)->text(), QString::fromLatin1(c.bad));
                editor.edit(c.field)->setText(QString::fromLatin1(c.good));
                editor.OnOK();
                return editor.result();
            };
            if (c.letter == 'X') {
                m_ui.onModal<CEditRelation>([&](CEditRelation& e) {
                    EXPECT_EQ(e.windowTitle(), QStringLiteral("Edit 6. relation line"));
                    return mend(e);
                });
            } else {
                m_ui.onModal<CEditPointrecord>([&](CEditPointrecord& e) {
                    EXPECT_EQ(e.windowTitle(), QStringLiteral("Edit 6. line of %1 table")
                                                   .arg(c.letter == 'S' ? QStringLiteral("sources")
                                                                        : QStringLiteral("receivers")));
                    return mend(e);
                });
            }
            emit v.list()->doubleClicked(v.list()->model()->index(selected.front(), GC_LINE_NUMBER));
            m_ui.expectMessage(QStringLiteral("File is saved"));
            v.fileButton(CTableSPSFiles::IDC_SAVE)->click();
            return IDOK;
        });
        emit d.list()->doubleClicked(d.list()->model()->index(row, CCheckSPSfiles::COL_FILE));

        // The note above the file's own lines, of which only the mended one changed.
        const QByteArray saved = readAll(path);
        const qsizetype noteEnd = saved.indexOf("\r\n");
        ASSERT_GT(noteEnd, 0);
        EXPECT_TRUE(saved.startsWith("H26 File is modified by zelmor at "));
        std::string mended = original;
        const std::string bad = c.record("2003", c.bad);
        mended.replace(mended.find(bad), bad.size(), c.record("2003", c.good));
        EXPECT_EQ(saved.mid(noteEnd + 2), QByteArray::fromStdString(mended));
        EXPECT_EQ(readAll(at(c.letter == 'R'   ? "L1(0).R"
                             : c.letter == 'S' ? "L1(0).S"
                                               : "L1(0).X")),
                  QByteArray::fromStdString(original));
        // The file now passes.
        d.recheckButton()->click();
        EXPECT_EQ(d.list()->GetCellText(row, CCheckSPSfiles::COL_CHECK), QStringLiteral("OK"));
    }
}

// After a save in the viewer the check names the faulty record by its new line (the note moved it down, the
// deleted records above moved it up), and the next double click selects that record again.
TEST_F(CheckSpsFiles, AfterASaveTheCheckNamesTheSameRecord) {
    const std::string bad = with(point21('R', "1001", "2003"), 47, 9, "65A000.5");
    const QString path = file(QStringLiteral("L1.R"), "H00 SPS format version num.     SPS 2.1\r\n" +
                                                          point21('R', "1001", "2001") + "\r\n\r\n\r\n" +
                                                          point21('R', "1001", "2002") + "\r\n" + bad +
                                                          "\r\n" + point21('R', "1001", "2004") + "\r\n");
    CCheckSPSfiles d(*m_app);
    d.OnInitDialog();
    m_ui.queueOpenFileNames({path});
    d.OnSelectFiles();
    const auto named = [&](int line) {
        return QStringLiteral("Not a number in line %1. of R file: Map grid easting '65A000.5'\n").arg(line) +
               path;
    };
    EXPECT_EQ(d.list()->GetCellText(0, CCheckSPSfiles::COL_ERROR), named(6));
    d.list()->SetItemSelected(0, true);
    // The viewer opened on the faulty record; it deletes the given rows, then saves.
    const auto saveIn = [&](const QString& selected, int deletes) {
        m_ui.onModal<CTableSPSFiles>([&, selected, deletes](CTableSPSFiles& v) {
            const std::vector<int> rows = v.list()->GetSelectedRows();
            EXPECT_EQ(rows.size(), 1u);
            if (rows.size() == 1) {
                EXPECT_EQ(v.list()->GetCellText(rows.front(), GC_LINE_NUMBER), selected);
                EXPECT_EQ(v.list()->GetCellText(rows.front(), GC_FIELDS + 9), QStringLiteral("65A000.5"));
            }
            for (int i = 0; i < deletes; ++i) {
                v.list()->clearSelection();
                v.list()->SetItemSelected(0, true);
                m_ui.expectMessage(QStringLiteral("Are you sure to delete Row: "), IDYES);
                v.OnDelete();
            }
            m_ui.expectMessage(QStringLiteral("File is saved"));
            v.fileButton(CTableSPSFiles::IDC_SAVE)->click();
            return IDOK;
        });
        emit d.list()->doubleClicked(d.list()->model()->index(0, CCheckSPSfiles::COL_FILE));
        m_ui.verify();
    };
    saveIn(QStringLiteral("6."), 0);
    EXPECT_EQ(d.list()->GetCellText(0, CCheckSPSfiles::COL_ERROR), named(7));
    saveIn(QStringLiteral("7."), 2);
    EXPECT_EQ(d.list()->GetCellText(0, CCheckSPSfiles::COL_ERROR), named(6));
    m_ui.onModal<CTableSPSFiles>([](CTableSPSFiles& v) {
        const std::vector<int> rows = v.list()->GetSelectedRows();
        EXPECT_EQ(rows.size(), 1u);
        if (rows.size() == 1) {
            EXPECT_EQ(v.list()->GetCellText(rows.front(), GC_FIELDS + 9), QStringLiteral("65A000.5"));
        }
        return IDCANCEL;
    });
    emit d.list()->doubleClicked(d.list()->model()->index(0, CCheckSPSfiles::COL_FILE));
}

TEST_F(CheckSpsFiles, TheMaintenanceCommandOpensTheWindow) {
    app::CommandTable commands;
    app::AppCommands appCommands(nullptr);
    appCommands.registerIn(commands);
    EXPECT_FALSE(commands.isEnabled(app::AppCommands::ID_BUTTON_CHECKSPSFILES));
    sps::registerSps();
    EXPECT_TRUE(commands.isEnabled(34153));
    m_ui.onModal<CCheckSPSfiles>([](CCheckSPSfiles& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("451"));
        return IDOK;
    });
    ASSERT_TRUE(commands.execute(34153));
}

} // namespace
