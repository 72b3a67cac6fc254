#pragma once

#include "platform/Result.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <string_view>

namespace platform {

// The one reader of numbers that come from a file or from a person: the whole field must be the number,
// nothing is guessed from a leading part of it.

// An optional sign, digits with an optional fraction after a decimal point and an optional exponent, and
// nothing else (no blanks, no decimal comma, no thousands separator).
bool isDecimalNumber(std::string_view field);
bool isDecimalNumber(QStringView field);

// "'%1' is not a number": the refusal of a field that is not wholly a number.
QString notANumberMessage(QStringView field);

// A field's decimal text (blanks on either side ignored) times factor (1, 10, 100, …), rounded to the
// nearest integer with halves away from zero, exactly as the decimal text reads (no binary rounding on
// the way: "650123.46" times 100 is 65012346). A blank field, or one that is not wholly a number, fails
// with notANumberMessage; a value whose stored form needs more than 32 bits fails with a "does not fit"
// text.
Result<std::int32_t> readScaledValue(std::string_view field, int factor);
Result<std::int32_t> readScaledValue(QStringView field, int factor);

// A field (blanks on either side ignored) that is wholly a decimal number, as a double.
Result<double> readNumber(QStringView field);

// A field (blanks on either side ignored) that is wholly an integer: an optional sign and digits, or a
// number with a fraction of zeros only ("101.00"); a 64-bit value.
Result<std::int64_t> readInteger(QStringView field);
// The same on a field's bytes, for readers that work on a file's bytes.
Result<std::int64_t> readInteger(std::string_view field);

// What a person typed into a number field, made ready for the readers above: blanks around it dropped
// and a single decimal comma taken as the decimal point ("12,5" → "12.5"). A text with more than one
// comma, or with a comma and a point, is left as it is, so the reader refuses it.
QString typedNumberText(QStringView typed);

} // namespace platform
