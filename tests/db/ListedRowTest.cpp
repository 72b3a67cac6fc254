// A row found otherwise than a window listed it is another program's change only where another connection
// wrote the file since the listing; the program's own connections' commits are its own, however they were
// opened; on both libraries.
#include "DbTestSupport.h"

#include "db/Factory.h"
#include "db/ListedRow.h"
#include "db/Statement.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

class ListedRows : public dbtest::OnBothLibraries {
protected:
    void SetUp() override {
        m_path = m_dir.file(QStringLiteral("listed.db"));
        m_listing = ownConnection();
        exec(*m_listing, QStringLiteral("CREATE TABLE lines (line TEXT); INSERT INTO lines (rowid, line) "
                                        "VALUES (1, 'C-1'), (2, 'C-2')"));
    }
    void TearDown() override { m_listing->Close(); }

    // A connection the program makes for itself.
    std::unique_ptr<CSqliteDB> ownConnection() {
        std::unique_ptr<CSqliteDB> db = db::CreateConnection(library());
        EXPECT_EQ(db->Open(m_path, QString()), 0) << db->m_errorText.toStdString();
        return db;
    }
    // A connection the program opens directly, not through the connection factory (the SPS owner's).
    std::unique_ptr<CSqliteDB> directConnection() {
        auto db = std::make_unique<CSqliteDB>(library());
        EXPECT_EQ(db->Open(m_path, QString()), 0) << db->m_errorText.toStdString();
        return db;
    }
    // Another program's connection.
    std::unique_ptr<CSqliteDB> otherProgram() {
        auto db = std::make_unique<CSqliteDB>(library());
        db->m_countsOwnCommits = false;
        EXPECT_EQ(db->Open(m_path, QString()), 0) << db->m_errorText.toStdString();
        return db;
    }

    QString m_path;
    std::unique_ptr<CSqliteDB> m_listing;
};
INSTANTIATE_ON_BOTH_LIBRARIES(ListedRows);

db::ListedRow listedC1(const db::ListingMark& listedAt) {
    return {1, {{QStringLiteral("line"), QStringLiteral("C-1")}}, QStringLiteral("Line C-1 (1)"), listedAt};
}

} // namespace

TEST_P(ListedRows, WhoWroteSinceTheListingIsToldByTheConnectionThatCommitted) {
    enum Writer { Listing, OwnSecond, OwnDirect, Other };
    struct Case {
        const char* name;
        std::vector<Writer> writers;
        db::WritesSince expected;
    };
    const Case cases[] = {
        {"nobody", {}, db::WritesSince::Nothing},
        {"the listing connection", {Listing}, db::WritesSince::Own},
        {"the program's second connection", {OwnSecond}, db::WritesSince::Own},
        {"a connection the program opened directly", {OwnDirect}, db::WritesSince::Own},
        {"another program", {Other}, db::WritesSince::Other},
        {"the listing connection, then another program", {Listing, Other}, db::WritesSince::Other},
    };
    std::unique_ptr<CSqliteDB> second = ownConnection();
    std::unique_ptr<CSqliteDB> direct = directConnection();
    std::unique_ptr<CSqliteDB> other = otherProgram();
    int n = 0;
    for (const Case& c : cases) {
        const db::ListingMark mark = db::MarkListing(*m_listing);
        ASSERT_TRUE(mark.known) << c.name;
        for (const Writer writer : c.writers) {
            CSqliteDB& db = writer == Listing     ? *m_listing
                            : writer == OwnSecond ? *second
                            : writer == OwnDirect ? *direct
                                                  : *other;
            exec(db, QStringLiteral("UPDATE lines SET line='C-2 %1' WHERE rowid=2").arg(++n));
        }
        EXPECT_EQ(int(db::WrittenSince(*m_listing, mark)), int(c.expected)) << c.name;
    }
    second->Close();
    direct->Close();
    other->Close();
}

// The listing connection is closed and opened again on the same file (the file taken up after it changed)
// while it is written: a write before the close, between close and reopening, or after it is told as from
// one connection. A commit of another of the program's connections on which the file is attached is the
// program's own.
TEST_P(ListedRows, WhoWroteIsToldAcrossAReopeningAndThroughAnAttachedFile) {
    enum Writer { Nobody, OwnSecond, OwnAttaching, Other };
    struct Case {
        const char* name;
        Writer beforeClose;
        Writer whileClosed;
        Writer afterReopening;
        bool continued;
        db::WritesSince expected;
    };
    const Case cases[] = {
        {"nobody", Nobody, Nobody, Nobody, true, db::WritesSince::Nothing},
        {"the program before the close", OwnSecond, Nobody, Nobody, true, db::WritesSince::Own},
        {"the program while closed", Nobody, OwnSecond, Nobody, true, db::WritesSince::Own},
        {"the program through an attachment", Nobody, Nobody, OwnAttaching, true, db::WritesSince::Own},
        {"another program before the close", Other, Nobody, OwnSecond, true, db::WritesSince::Other},
        {"another program after the reopening", OwnSecond, Nobody, Other, true, db::WritesSince::Other},
        {"nobody, the marks not continued", Nobody, Nobody, Nobody, false, db::WritesSince::Other},
    };
    std::unique_ptr<CSqliteDB> second = ownConnection();
    std::unique_ptr<CSqliteDB> attaching = db::CreateConnection(library());
    ASSERT_EQ(attaching->Open(m_dir.file(QStringLiteral("main.db")), QString()), 0);
    std::unique_ptr<CSqliteDB> other = otherProgram();
    int n = 0;
    const auto write = [&](Writer writer) {
        const QString sql = QStringLiteral("UPDATE %1lines SET line='C-2 %2' WHERE rowid=2");
        if (writer == OwnSecond || writer == Other)
            exec(writer == Other ? *other : *second, sql.arg(QString()).arg(++n));
        if (writer != OwnAttaching) return;
        exec(*attaching, QStringLiteral("ATTACH DATABASE '%1' AS listed").arg(m_path));
        db::CountOwnCommitsAlsoOn(*attaching, m_path);
        exec(*attaching, sql.arg(QStringLiteral("listed.")).arg(++n));
        db::StopCountingOwnCommitsOn(*attaching, m_path);
        exec(*attaching, QStringLiteral("DETACH DATABASE listed"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const db::ListingMark mark = db::MarkListing(*m_listing);
        ASSERT_TRUE(mark.known);
        write(c.beforeClose);
        const db::ListingMark closedAt = db::MarkListing(*m_listing);
        m_listing->Close();
        write(c.whileClosed);
        ASSERT_EQ(m_listing->Open(m_path, QString()), 0);
        if (c.continued) db::ContinueMarks(closedAt, *m_listing);
        write(c.afterReopening);
        EXPECT_EQ(int(db::WrittenSince(*m_listing, mark)), int(c.expected));
    }
    second->Close();
    attaching->Close();
    other->Close();
}

TEST_P(ListedRows, AnotherProcessWriteIsAnotherProgramsAndTheProgramsDirectConnectionIsItsOwn) {
    // A second CSqliteDB the program opens on the file, as the SPS owner's code does: its commit is its own.
    db::ListingMark mark = db::MarkListing(*m_listing);
    {
        std::unique_ptr<CSqliteDB> direct = directConnection();
        exec(*direct, QStringLiteral("UPDATE lines SET line='C-1 reproc' WHERE rowid=1"));
        direct->Close();
    }
    EXPECT_EQ(int(db::WrittenSince(*m_listing, mark)), int(db::WritesSince::Own));
    db::ListedRowsOutcome deleted = db::DeleteListedRows(*m_listing, QStringLiteral("lines"), {listedC1(mark)},
                                                         {QStringLiteral("DELETE FROM lines WHERE rowid=?1")});
    ASSERT_TRUE(deleted.ok()) << deleted.failure.toStdString();
    EXPECT_EQ(deleted.done, (std::vector<std::int64_t>{1}));

    // Another process, with connections of its own counted in its own memory: its write is another program's.
    exec(*m_listing, QStringLiteral("INSERT INTO lines (rowid, line) VALUES (1, 'C-1')"));
    mark = db::MarkListing(*m_listing);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CSqliteDB other(library());
        const bool written = other.Open(m_path, QString()) == 0 &&
                             other.Execute(QStringLiteral("UPDATE lines SET line='C-1 other' WHERE rowid=1")) == 0;
        other.Close();
        std::fflush(nullptr);
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(int(db::WrittenSince(*m_listing, mark)), int(db::WritesSince::Other));
    deleted = db::DeleteListedRows(*m_listing, QStringLiteral("lines"), {listedC1(mark)},
                                   {QStringLiteral("DELETE FROM lines WHERE rowid=?1")});
    ASSERT_TRUE(deleted.ok()) << deleted.failure.toStdString();
    EXPECT_TRUE(deleted.done.empty());
    ASSERT_EQ(deleted.left.size(), 1u);
    EXPECT_EQ(deleted.left[0].text,
              QStringLiteral("Line C-1 (1): changed by another program since it was listed (now line 'C-1 other')."));
}

TEST_P(ListedRows, ARowTheProgramRenamedIsItsOwnAndDeletedAsChosenAnotherProgramsRenameIsNamed) {
    // The program renames the listed line on its second connection (another window): the delete goes ahead.
    db::ListingMark mark = db::MarkListing(*m_listing);
    std::unique_ptr<CSqliteDB> second = ownConnection();
    exec(*second, QStringLiteral("UPDATE lines SET line='C-1 reproc' WHERE rowid=1"));
    {
        db::ListedRowCheck check(*m_listing, QStringLiteral("lines"), {QStringLiteral("line")});
        const platform::Result<db::ListedRowState> state = check.look(listedC1(mark));
        ASSERT_TRUE(state);
        EXPECT_EQ(state->kind, db::ListedRowState::Kind::Changed);
        EXPECT_TRUE(state->own);
        EXPECT_FALSE(state->text.contains(QStringLiteral("another"))) << state->text.toStdString();
    }
    db::ListedRowsOutcome deleted = db::DeleteListedRows(*m_listing, QStringLiteral("lines"), {listedC1(mark)},
                                                         {QStringLiteral("DELETE FROM lines WHERE rowid=?1")});
    ASSERT_TRUE(deleted.ok()) << deleted.failure.toStdString();
    EXPECT_EQ(deleted.done, (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(deleted.left.empty());

    // Another program renames a line listed since: it is left and named as that program's.
    exec(*m_listing, QStringLiteral("INSERT INTO lines (rowid, line) VALUES (1, 'C-1')"));
    mark = db::MarkListing(*m_listing);
    std::unique_ptr<CSqliteDB> other = otherProgram();
    exec(*other, QStringLiteral("UPDATE lines SET line='C-1 other' WHERE rowid=1"));
    deleted = db::DeleteListedRows(*m_listing, QStringLiteral("lines"), {listedC1(mark)},
                                   {QStringLiteral("DELETE FROM lines WHERE rowid=?1")});
    ASSERT_TRUE(deleted.ok()) << deleted.failure.toStdString();
    EXPECT_TRUE(deleted.done.empty());
    ASSERT_EQ(deleted.left.size(), 1u);
    EXPECT_FALSE(deleted.left[0].own);
    EXPECT_EQ(deleted.left[0].text,
              QStringLiteral("Line C-1 (1): changed by another program since it was listed (now line 'C-1 other')."));

    // A row listed without a known mark: every change is named as another program's.
    exec(*m_listing, QStringLiteral("UPDATE lines SET line='C-1 mine' WHERE rowid=1"));
    deleted = db::DeleteListedRows(*m_listing, QStringLiteral("lines"), {listedC1(db::ListingMark())},
                                   {QStringLiteral("DELETE FROM lines WHERE rowid=?1")});
    ASSERT_EQ(deleted.left.size(), 1u);
    EXPECT_FALSE(deleted.left[0].own);
    second->Close();
    other->Close();
}
