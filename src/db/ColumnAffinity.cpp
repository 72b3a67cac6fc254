#include "db/ColumnAffinity.h"

#include "db/SqliteDB.h"

#include <QRegularExpression>

#include <cstdlib>

namespace db {

namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\v') || c == QLatin1Char('\f') || c == QLatin1Char('\r');
}

// A real that is a whole number within the 64-bit range becomes that integer.
SqlValue integerIfWhole(double r) {
    // Both bounds excluded, as the engine does.
    constexpr double lowest = -9223372036854775808.0;
    if (r > lowest && r < -lowest) {
        const auto i = static_cast<std::int64_t>(r);
        if (static_cast<double>(i) == r && i != INT64_MAX) return i;
    }
    return r;
}

// A text the engine reads as a number once a numeric affinity applies: the whole text, blanks around it
// allowed, is a decimal integer or real literal. An integer too large for 64 bits is a real.
bool numberOfText(const QString& text, SqlValue& number) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    const QString literal = text.mid(from, to - from);
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression real(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (integer.match(literal).hasMatch()) {
        bool ok = false;
        const qlonglong i = literal.toLongLong(&ok);
        if (ok) {
            number = std::int64_t(i);
            return true;
        }
    } else if (!real.match(literal).hasMatch()) {
        return false;
    }
    const QByteArray latin = literal.toLatin1();
    number = std::strtod(latin.constData(), nullptr);
    return true;
}

} // namespace

QString StoredText(const SqlValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return QString::number(*i);
    if (const auto* d = std::get_if<double>(&value)) {
        // As the engine writes a real: 15 significant digits, and a point even for a whole number.
        QString text = QString::number(*d, 'g', 15);
        if (text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('n'))) return text;
        const qsizetype exponent = text.indexOf(QLatin1Char('e'));
        text.insert(exponent < 0 ? text.size() : exponent, QStringLiteral(".0"));
        return text;
    }
    if (const auto* s = std::get_if<QString>(&value)) return *s;
    return QString();
}

Affinity AffinityOf(QStringView declaredType) {
    // The engine's rules, in its order.
    const QString type = declaredType.toString().toUpper();
    if (type.contains(QLatin1String("INT"))) return Affinity::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
        type.contains(QLatin1String("TEXT")))
        return Affinity::Text;
    if (type.isEmpty() || type.contains(QLatin1String("BLOB"))) return Affinity::Blob;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
        type.contains(QLatin1String("DOUB")))
        return Affinity::Real;
    return Affinity::Numeric;
}

SqlValue StoredAs(const SqlValue& value, Affinity affinity) {
    if (std::holds_alternative<std::nullptr_t>(value)) return value;
    switch (affinity) {
    case Affinity::Blob:
        return value;
    case Affinity::Text:
        return std::holds_alternative<QString>(value) ? value : SqlValue(StoredText(value));
    case Affinity::Numeric:
    case Affinity::Integer:
    case Affinity::Real:
        break;
    }
    SqlValue number = value;
    if (const auto* text = std::get_if<QString>(&value))
        if (!numberOfText(*text, number)) return value;
    if (affinity == Affinity::Real) {
        // A REAL column reads every number back as a real.
        if (const auto* i = std::get_if<std::int64_t>(&number)) return double(*i);
        return number;
    }
    if (const auto* r = std::get_if<double>(&number)) return integerIfWhole(*r);
    return number;
}

platform::Result<std::vector<Affinity>> ColumnAffinities(CSqliteDB& db, const QString& table,
                                                         const QStringList& columns) {
    using R = platform::Result<std::vector<Affinity>>;
    const QString sql = QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table));
    Statement info(db, sql);
    if (!info.ok()) return R::failure(sql + QLatin1Char('\n') + info.errorText());
    std::vector<Affinity> affinities(std::size_t(columns.size()), Affinity::Blob);
    int rc = 0;
    // Columns of table_info: cid, name, type, notnull, dflt_value, pk.
    while ((rc = info.step()) == SQLITE_ROW) {
        const QString name = info.columnText(1);
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].compare(name, Qt::CaseInsensitive) == 0)
                affinities[std::size_t(c)] = AffinityOf(info.columnText(2));
    }
    if (rc != SQLITE_DONE) return R::failure(sql + QLatin1Char('\n') + info.errorText());
    return affinities;
}

} // namespace db
