// Writing an edited row compares and writes values as the file's columns store them: a text '2' given to
// an INTEGER column is the integer 2 the file holds, NULL and '' stay two values, a TEXT column keeps '02'
// apart from '2'; on both libraries.
#include "DbTestSupport.h"

#include "db/ColumnAffinity.h"
#include "db/EditOutcomeText.h"
#include "db/EditedRow.h"
#include "db/RowEdit.h"
#include "db/Statement.h"
#include "support/LockWait.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

using db::SqlValue;
using Kind = db::RowEditOutcome::Kind;

// Each test runs once per SQLite library, on its own table t with one column per affinity. cell
// and put address rowid 1 only, so a test must insert that row first: without it cell fails its
// check, while put updates no row and reports no error.
class RowEdits : public dbtest::OnBothLibraries {
protected:
    void SetUp() override {
        m_db = open(QStringLiteral("edits.db"));
        // The declared types decide the conversions: INT gives integer affinity, REAL, TEXT and
        // NUMERIC their own, and b, with no type, keeps a value in the type it was bound with.
        exec(*m_db, QStringLiteral("CREATE TABLE t (i INT, r REAL, s TEXT, n NUMERIC, b)"));
    }
    void TearDown() override { m_db->Close(); }

    // The column name goes into the SQL text because SQLite binds values, not names. The step is
    // checked with EXPECT because a gtest ASSERT can only stand in a function returning void.
    SqlValue cell(const QString& column) {
        Statement read(*m_db, QStringLiteral("SELECT %1 FROM t WHERE rowid=1").arg(column));
        EXPECT_EQ(read.step(), db::SQLITE_ROW);
        return read.columnValue(0);
    }
    // The value is bound and not written as a literal, so '2' reaches SQLite as text and the
    // column's affinity alone decides what is stored. A failing ASSERT here leaves only put; the
    // calling test goes on.
    void put(const QString& column, const SqlValue& value) {
        Statement write(*m_db, QStringLiteral("UPDATE t SET %1=? WHERE rowid=1").arg(column));
        write.bindAll({value});
        ASSERT_EQ(write.exec(), 0) << write.errorText().toStdString();
    }

    std::unique_ptr<CSqliteDB> m_db;
};
INSTANTIATE_ON_BOTH_LIBRARIES(RowEdits);

// Puts the storage type in front of the value, so that integer 2, real 2 and text '2' compare as
// three different strings. A plain comparison of the digits would let a wrong type through.
QString shown(const SqlValue& v) {
    if (std::holds_alternative<std::nullptr_t>(v)) return QStringLiteral("NULL");
    if (std::holds_alternative<std::int64_t>(v)) return QStringLiteral("integer ") + db::literal(v);
    // 17 significant digits tell any two doubles apart, and the 'g' format drops trailing zeros:
    // 2.0 is shown as "real 2", 2.5 as "real 2.5".
    if (const auto* d = std::get_if<double>(&v))
        return QStringLiteral("real ") + QString::number(*d, 'g', 17);
    // An empty QString ends here as text '' and not as NULL, which keeps the two values apart in
    // every expectation below.
    return QStringLiteral("text ") + db::literal(v);
}

} // namespace

// SQLite itself is the reference: put stores each value and cell reads back what the column made
// of it, and StoredAs must predict the same type and value without writing. A new input needs no
// expected result worked out by hand.
TEST_P(RowEdits, EveryValueIsStoredAsTheEngineStoresItInEachKindOfColumn) {
    // The texts sit on both sides of what SQLite takes for a number. In column i, ' 2 ' and '02'
    // become integer 2 and '1e3' becomes integer 1000, while '0x10', '1e' and '2 2' stay text.
    // 9223372036854775808 is one more than the largest 64-bit integer, so it becomes a real there.
    // The typed values cover the other direction, such as integer 2 becoming text '2' in column s.
    const SqlValue values[] = {QStringLiteral("2"),
                               QStringLiteral(" 2 "),
                               QStringLiteral("02"),
                               QStringLiteral("2.0"),
                               QStringLiteral("2.5"),
                               QStringLiteral("1e3"),
                               QStringLiteral(".5"),
                               QStringLiteral("1."),
                               QStringLiteral("+3"),
                               QStringLiteral("-0"),
                               QStringLiteral("abc"),
                               QString(),
                               QStringLiteral("0x10"),
                               QStringLiteral("1e"),
                               QStringLiteral("2 2"),
                               QStringLiteral("9223372036854775808"),
                               nullptr,
                               std::int64_t(2),
                               2.0,
                               2.5,
                               std::int64_t(-7),
                               1e20,
                               1.5e-5,
                               1e300,
                               -0.25};
    exec(*m_db, QStringLiteral("INSERT INTO t DEFAULT VALUES"));
    for (const char* column : {"i", "r", "s", "n", "b"}) {
        // Asked from the table itself, so the declared type is tested along with the conversion.
        // One name goes in, so front() is that column's affinity.
        const db::Affinity affinity =
            db::ColumnAffinities(*m_db, QStringLiteral("t"), {QString::fromLatin1(column)}).value().front();
        for (const SqlValue& value : values) {
            // The comparison below prints only the two results; the trace adds the column and the
            // input that led to them, and it covers a failure inside put too.
            SCOPED_TRACE(std::string(column) + " " + shown(value).toStdString());
            put(QString::fromLatin1(column), value);
            EXPECT_EQ(shown(db::StoredAs(value, affinity)), shown(cell(QString::fromLatin1(column))));
        }
    }
}

// Each case plays one edit in the order an editor meets it: the row is read, the file may change
// behind it, and then the given value is written against the value read. Checked are the kind of
// outcome, what the file holds afterwards and the details the outcome carries.
TEST_P(RowEdits, ValuesAreComparedAndWrittenAsTheColumnStoresThem) {
    struct Case {
        const char* name;
        const char* column;
        // Put through the column like any other value, so the editor's old value is what cell
        // reads back and not this literal.
        SqlValue stored;    // what the file held when the editor read the row
        SqlValue meanwhile; // what the file holds at OK (the editor's own picker, or another program)
        SqlValue given;
        Kind kind;
        const char* after; // the stored value afterwards, as shown()
    };
    // Marks a case where nothing happens between reading and writing. It cannot be nullptr, since
    // NULL is a value a column may hold, and it must stay a text that no case really writes.
    const SqlValue same = QStringLiteral("<as read>");
    // Both sides are compared after the column's conversion: '02' over 2 in column i is 2 against
    // 2, so Unchanged, but in column s '02' and '2' differ and the text is written. In column b
    // nothing is converted, so '2' over 2 is an edit. A value changed meanwhile is refused only if
    // it is not the one wanted: 2 found where '2' is given counts as Written, 5 found where '3' is
    // given is ChangedElsewhere and stays.
    const Case cases[] = {
        {"'2' typed over 2", "i", std::int64_t(2), same, QStringLiteral("2"), Kind::Unchanged, "integer 2"},
        {"'2.0' typed over 2", "i", std::int64_t(2), same, QStringLiteral("2.0"), Kind::Unchanged,
         "integer 2"},
        {"'02' typed over 2", "i", std::int64_t(2), same, QStringLiteral("02"), Kind::Unchanged, "integer 2"},
        {"'2' over '' where 2 was written meanwhile", "i", QString(), std::int64_t(2), QStringLiteral("2"),
         Kind::Written, "integer 2"},
        {"'2' over NULL where 2 was written meanwhile", "i", nullptr, std::int64_t(2), QStringLiteral("2"),
         Kind::Written, "integer 2"},
        {"'2' typed over ''", "i", QString(), same, QStringLiteral("2"), Kind::Written, "integer 2"},
        {"'' given over NULL", "i", nullptr, same, QString(), Kind::Written, "text ''"},
        {"NULL given over ''", "i", QString(), same, nullptr, Kind::Written, "NULL"},
        {"'3' where another program wrote 5", "i", std::int64_t(2), std::int64_t(5), QStringLiteral("3"),
         Kind::ChangedElsewhere, "integer 5"},
        {"'2' over 2.0 in a REAL column", "r", 2.0, same, QStringLiteral("2"), Kind::Unchanged, "real 2"},
        {"2 over 2.0 in a REAL column", "r", 2.0, same, std::int64_t(2), Kind::Unchanged, "real 2"},
        {"'2.5' in a REAL column", "r", 2.0, same, QStringLiteral("2.5"), Kind::Written, "real 2.5"},
        {"2 over '2' in a TEXT column", "s", QStringLiteral("2"), same, std::int64_t(2), Kind::Unchanged,
         "text '2'"},
        {"'02' over '2' in a TEXT column", "s", QStringLiteral("2"), same, QStringLiteral("02"),
         Kind::Written, "text '02'"},
        {"'x' over '02' that another program made '2'", "s", QStringLiteral("02"), QStringLiteral("2"),
         QStringLiteral("x"), Kind::ChangedElsewhere, "text '2'"},
        {"'2.0' over 2 in a NUMERIC column", "n", std::int64_t(2), same, QStringLiteral("2.0"),
         Kind::Unchanged, "integer 2"},
        {"'2.5' in a NUMERIC column", "n", std::int64_t(2), same, QStringLiteral("2.5"), Kind::Written,
         "real 2.5"},
        {"'2' over 2 in a column of no type", "b", std::int64_t(2), same, QStringLiteral("2"), Kind::Written,
         "text '2'"},
    };
    // One row serves all cases; each sets its column anew before reading, so what an earlier case
    // left there does not matter.
    exec(*m_db, QStringLiteral("INSERT INTO t DEFAULT VALUES"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString column = QString::fromLatin1(c.column);
        put(column, c.stored);
        const SqlValue read = cell(column);
        // Has to come after the read and before the write: only then is the old value handed to
        // WriteRowEdit out of date.
        if (c.meanwhile != same) put(column, c.meanwhile);
        const db::RowEditOutcome outcome =
            db::WriteRowEdit(*m_db, QStringLiteral("t"), 1, {{column, read, c.given}});
        EXPECT_EQ(outcome.kind, c.kind) << outcome.message.toStdString();
        // Checked for every kind, so an edit reported as Unchanged or refused must also have left
        // the file's value and its type alone.
        EXPECT_EQ(shown(cell(column)), QString::fromLatin1(c.after));
        if (c.kind == Kind::ChangedElsewhere) {
            // Only the column another program changed is named, with what the file holds.
            EXPECT_EQ(outcome.otherColumns, QStringList{column});
            // An ASSERT, because front() on an empty vector is undefined and the test must stop
            // before it.
            ASSERT_EQ(outcome.otherValues.size(), 1u);
            EXPECT_EQ(shown(outcome.otherValues.front()), QString::fromLatin1(c.after));
        }
        if (c.kind == Kind::Written) {
            // What was written is handed back as the column stores it.
            ASSERT_EQ(outcome.changed.size(), 1u);
            EXPECT_EQ(shown(outcome.changed.front().after), QString::fromLatin1(c.after));
        }
    }
}

// Tests the comparison alone, with the affinities handed in and no table read. For i, '2' becomes
// 2 and equals the old value; for r, '2' becomes 2.0 and does too; both drop out. '02' against '2'
// in a text column and '' against NULL in a numeric one remain.
TEST_P(RowEdits, ChangedColumnsFollowEachColumnsAffinity) {
    using db::Affinity;
    const std::vector<db::ColumnEdit> edits = {
        {QStringLiteral("i"), std::int64_t(2), QStringLiteral("2")},
        {QStringLiteral("s"), QStringLiteral("2"), QStringLiteral("02")},
        {QStringLiteral("n"), nullptr, QString()},
        {QStringLiteral("r"), 2.0, QStringLiteral("2")},
    };
    // The affinities are matched to the edits by position, so both lists must keep the same order:
    // i, s, n, r.
    const std::vector<db::ColumnEdit> changed =
        db::ChangedColumns(edits, {Affinity::Integer, Affinity::Text, Affinity::Numeric, Affinity::Real});
    QStringList names;
    for (const db::ColumnEdit& e : changed)
        names << e.column;
    // The names are expected in the order of the edits. The outer parentheses keep the comma
    // inside the braces from splitting the macro's arguments.
    EXPECT_EQ(names, (QStringList{QStringLiteral("s"), QStringLiteral("n")}));
}

TEST_P(RowEdits, ATextGivenBackWithOtherLineEndsIsUnchanged) {
    // The escapes put real CR and LF characters into the SQL literal, one CRLF and one lone CR, so
    // both kinds of line end are stored in s. As the table's first row it gets rowid 1.
    exec(*m_db, QStringLiteral("INSERT INTO t (s, b) VALUES ('one\r\ntwo\rthree', 'x')"));
    db::EditedRow row;
    ASSERT_EQ(row.read(*m_db, QStringLiteral("t"), 1, {QStringLiteral("s"), QStringLiteral("b")}),
              db::EditedRow::Read::Found);
    // What a comment control gives back for the stored text is no edit; a typed line is.
    EXPECT_TRUE(row.edits({{QStringLiteral("s"), QStringLiteral("one\ntwo\nthree")}}).empty());
    // The unchanged text travels with a real edit of b. The outcome is Written because of b, yet s
    // must keep its CRLF and CR: writing every given field would quietly replace them with LF.
    const db::RowEditOutcome outcome =
        row.write(*m_db, {{QStringLiteral("s"), QStringLiteral("one\ntwo\nthree")},
                          {QStringLiteral("b"), QStringLiteral("y")}});
    EXPECT_EQ(outcome.kind, Kind::Written);
    EXPECT_EQ(cell(QStringLiteral("s")), SqlValue(QStringLiteral("one\r\ntwo\rthree")));
    EXPECT_EQ(cell(QStringLiteral("b")), SqlValue(QStringLiteral("y")));
    // Here a whole line is gone, so s is a true edit, made on the same EditedRow without reading
    // again. The text is stored as given, with LF; the old CRLF is not put back.
    EXPECT_EQ(row.write(*m_db, {{QStringLiteral("s"), QStringLiteral("one\ntwo")}}).kind, Kind::Written);
    EXPECT_EQ(cell(QStringLiteral("s")), SqlValue(QStringLiteral("one\ntwo")));
}

TEST_P(RowEdits, ATextGivenBackWithoutItsInvisibleCharactersIsUnchanged) {
    // A no-break space comes back from a text control as a blank, a line or paragraph separator as LF.
    const QString stored = QStringLiteral("2\u00A0km\u2028next\u2029last\r\nend");
    // One character stands for one, except at CRLF, where two become one: the no-break space turns
    // into a blank, U+2028 and U+2029 each into LF, and the final CRLF into LF.
    const QString givenBack = QStringLiteral("2 km\nnext\nlast\nend");
    EXPECT_EQ(db::AsTextControlGivesBack(stored), givenBack);
    exec(*m_db, QStringLiteral("INSERT INTO t (s, b) VALUES (NULL, 'x')"));
    // Bound as a value, so the special characters reach the column unchanged. The row had to be
    // inserted first because put only updates.
    put(QStringLiteral("s"), stored);
    db::EditedRow row;
    ASSERT_EQ(row.read(*m_db, QStringLiteral("t"), 1, {QStringLiteral("s"), QStringLiteral("b")}),
              db::EditedRow::Read::Found);
    EXPECT_TRUE(row.edits({{QStringLiteral("s"), givenBack}}).empty());
    EXPECT_EQ(row.write(*m_db, {{QStringLiteral("s"), givenBack}}).kind, Kind::Unchanged);
    // Compared with the original text and not with the control's form, which would show a rewrite
    // that the outcome Unchanged does not mention.
    EXPECT_EQ(cell(QStringLiteral("s")), SqlValue(stored));
    // The same for an editor that gives WriteRowEdit the stored value and the control's text itself.
    EXPECT_EQ(
        db::WriteRowEdit(*m_db, QStringLiteral("t"), 1, {{QStringLiteral("s"), stored, givenBack}}).kind,
        Kind::Unchanged);
    EXPECT_EQ(cell(QStringLiteral("s")), SqlValue(stored));
    // A blank the person typed where the text has none is an edit.
    EXPECT_EQ(row.write(*m_db, {{QStringLiteral("s"), givenBack + QLatin1Char(' ')}}).kind, Kind::Written);
    // Once the text counts as edited it is stored whole as the control gave it, so the no-break
    // space and the separators are now a plain blank and LFs.
    EXPECT_EQ(cell(QStringLiteral("s")), SqlValue(QString(givenBack + QLatin1Char(' '))));
}

// The defaults are the third argument of EditedRow::write, apart from what the person typed, and a
// conflict ends differently for each: a default gives way and the rest is still written, a typed
// value is refused as ChangedElsewhere.
TEST_P(RowEdits, ADefaultFillsOnlyAFieldStillEmptyAndGivesWayToAnotherProgramsValue) {
    // Column i was read empty and the editor put in 1 for it; column s is the person's field.
    struct Case {
        const char* name;
        SqlValue stored;    // i when the editor read the row
        SqlValue meanwhile; // i at OK
        // What the person typed, by column; empty where only the default is at stake.
        db::EditedRow::TypedValues typed;
        Kind kind;
        const char* i; // i afterwards, as shown()
        const char* s;
        bool kept; // the default left out for the value the file holds, and said so
    };
    const SqlValue same = QStringLiteral("<as read>");
    const db::EditedRow::TypedValues mine = {{QStringLiteral("s"), QStringLiteral("mine")}};
    // Traced for NULL read and 5 written meanwhile: the default 1 is dropped, 'mine' still goes
    // into s, i stays 5 and is listed as kept. With '2' typed for i the same 5 refuses the edit.
    // Another program's 1 counts as kept although it equals the default, because the file's value
    // was not written by this edit. A field read as 3 was never empty, so its default is ignored
    // and nothing is reported as kept.
    const Case cases[] = {
        {"filled where still NULL, with an edit", nullptr, same, mine, Kind::Written, "integer 1",
         "text 'mine'", false},
        {"filled where still '', alone", QString(), same, {}, Kind::Written, "integer 1", "NULL", false},
        {"another program's 5 stays, the edit is written", nullptr, std::int64_t(5), mine, Kind::Written,
         "integer 5", "text 'mine'", true},
        {"another program's 5 stays, nothing else to write",
         QString(),
         std::int64_t(5),
         {},
         Kind::Unchanged,
         "integer 5",
         "NULL",
         true},
        {"another program's 1 stays",
         nullptr,
         std::int64_t(1),
         {},
         Kind::Unchanged,
         "integer 1",
         "NULL",
         true},
        {"a value typed for the field is the person's edit",
         nullptr,
         std::int64_t(5),
         {{QStringLiteral("i"), QStringLiteral("2")}},
         Kind::ChangedElsewhere,
         "integer 5",
         "NULL",
         false},
        {"a field read with a value takes no default",
         std::int64_t(3),
         same,
         {},
         Kind::Unchanged,
         "integer 3",
         "NULL",
         false},
    };
    exec(*m_db, QStringLiteral("INSERT INTO t DEFAULT VALUES"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(QStringLiteral("i"), c.stored);
        // Some cases write 'mine' into s and others expect NULL there, so it is cleared before
        // each one.
        put(QStringLiteral("s"), nullptr);
        // New for each case, because it holds the values read from the row, against which write
        // compares.
        db::EditedRow row;
        ASSERT_EQ(row.read(*m_db, QStringLiteral("t"), 1, {QStringLiteral("i"), QStringLiteral("s")}),
                  db::EditedRow::Read::Found);
        if (c.meanwhile != same) put(QStringLiteral("i"), c.meanwhile);
        // The default is given as the text '1'; the INT column stores it as integer 1, which is
        // what the cases expect.
        const db::RowEditOutcome outcome =
            row.write(*m_db, c.typed, {{QStringLiteral("i"), QStringLiteral("1")}});
        EXPECT_EQ(outcome.kind, c.kind) << outcome.message.toStdString();
        EXPECT_EQ(shown(cell(QStringLiteral("i"))), QString::fromLatin1(c.i));
        EXPECT_EQ(shown(cell(QStringLiteral("s"))), QString::fromLatin1(c.s));
        if (c.kind == Kind::ChangedElsewhere) {
            EXPECT_EQ(outcome.otherColumns, QStringList{QStringLiteral("i")});
        }
        // Also asserts an empty list when nothing was kept, the refused case included.
        EXPECT_EQ(outcome.keptColumns, c.kept ? QStringList{QStringLiteral("i")} : QStringList());
        // The row now counts the file's value as the stored one: the editor shows it.
        if (c.kept) {
            EXPECT_EQ(row.text(QStringLiteral("i")), db::StoredText(cell(QStringLiteral("i"))));
        }
    }
}

// Another program's write lock held for a moment: the edit waits for it and is stored. Held for longer than
// the wait: the edit is refused, and the refusal names the field the person typed that was not written.
TEST_P(RowEdits, AnEditWaitsForAnotherProgramsLockAndARefusalNamesWhatWasNotWritten) {
    exec(*m_db, QStringLiteral("INSERT INTO t (rowid, s) VALUES (1, 'theirs')"));
    // A connection of its own plays the other program, since SQLite's write lock is held by one
    // connection against the others.
    const std::unique_ptr<CSqliteDB> other = open(QStringLiteral("edits.db"));
    // A short wait, so that the refusal does not take the program's few seconds.
    const support::LockWait wait(1000);
    // Opened while the short wait is in place. The 1000 ms must agree with the "within 1 s" in the
    // refusal text expected below.
    const std::unique_ptr<CSqliteDB> mine = open(QStringLiteral("edits.db"));

    // Takes the write lock at once, without any change having to be made.
    exec(*other, QStringLiteral("BEGIN IMMEDIATE"));
    // Lets go after 200 ms, well within the wait of 1000 ms, so the write below first meets the
    // lock and then gets through. Nothing may touch the other connection until this thread is
    // joined.
    std::thread letGo([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other->Execute(QStringLiteral("ROLLBACK"));
    });
    const std::vector<db::ColumnEdit> edit{
        {QStringLiteral("s"), QStringLiteral("theirs"), QStringLiteral("mine")}};
    const db::RowEditOutcome stored = db::WriteRowEdit(*mine, QStringLiteral("t"), 1, edit);
    // Joined before any check and before the connection is used again; destroying a std::thread
    // that is still joinable ends the whole program.
    letGo.join();
    EXPECT_EQ(stored.kind, Kind::Written) << stored.message.toStdString();
    EXPECT_EQ(shown(cell(QStringLiteral("s"))), QStringLiteral("text 'mine'"));

    // No thread releases the lock this time, so the write below runs through its full wait before
    // it is refused.
    exec(*other, QStringLiteral("BEGIN IMMEDIATE"));
    // The old value is what the first edit stored, so the lock is the only thing that can stop
    // this one and not a changed value.
    const std::vector<db::ColumnEdit> again{
        {QStringLiteral("s"), QStringLiteral("mine"), QStringLiteral("again")}};
    const db::RowEditOutcome refused = db::WriteRowEdit(*mine, QStringLiteral("t"), 1, again);
    exec(*other, QStringLiteral("ROLLBACK"));
    EXPECT_EQ(refused.kind, Kind::Failed);
    // The parts in order: the statement that failed, who holds which file and how long the wait
    // was, SQLite's own message, and the field with its unwritten value.
    EXPECT_EQ(db::EditOutcomeText(QStringLiteral("Row 1"), refused),
              QStringLiteral("BEGIN IMMEDIATE\nAnother program is holding %1 and did not let it go within 1 s.\n"
                             "database is locked\nNot written: s 'again'")
                  .arg(mine->m_fileName));
    EXPECT_EQ(shown(cell(QStringLiteral("s"))), QStringLiteral("text 'mine'"));
    // TearDown closes only m_db, so the two connections made here are closed by the test.
    other->Close();
    mine->Close();
}
