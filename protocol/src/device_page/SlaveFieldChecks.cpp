/*
 * Holds numeric text fields, looked up on a page by control id, to their limits. ReadDecimalField
 * turns the text into a 64-bit number, CheckRangeField compares it with the bounds, and
 * CheckEvenSizeField runs that check first and then refuses odd numbers. A refusal shows its
 * message and returns 0; a field that is not found passes with 1.
 */
#include "SlaveFieldChecks.h"

#include "BaseHostMessages.h"

#include "CAppTools.h"

#include <QLineEdit>
#include <QString>

#include <limits>

namespace {

constexpr unsigned kRangeText = 11240;
constexpr unsigned kEvenSizeText = 11603;

void refuseField(QLineEdit* field, const QString& text)
{
    CAppTools::MessageBoxW(text, kBoxOk);
    field->selectAll();
    field->setFocus();
}

} // namespace

qint64 ReadDecimalField(const QString& text)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    bool negative = false;
    if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+'))
        negative = text.at(at++) == u'-';
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9'; ++at) {
        const int digit = text.at(at).unicode() - u'0';
        // The limit is tested before multiplying, so nothing overflows: after 922337203685477580 a
        // digit 7 still gives the exact maximum, while a digit 8 stops at it, and further digits
        // leave it there.
        value = value > (most - digit) / 10 ? most : value * 10 + digit;
    }
    return negative ? -value : value;
}

int CheckRangeField(QWidget* page, unsigned id, qint64 minimum, qint64 maximum, qint64* value)
{
    auto* field = page ? page->findChild<QLineEdit*>(QString::number(id)) : nullptr;
    if (!field)
        return 1;
    const qint64 number = ReadDecimalField(field->text());
    if (number < minimum || number > maximum) {
        refuseField(field, KelFormat(ProtocolString(kRangeText), int(minimum), int(maximum)));
        return 0;
    }
    if (value)
        *value = number;
    return 1;
}

int CheckEvenSizeField(QWidget* page, unsigned id, qint64 minimum, qint64 maximum, qint64* value)
{
    qint64 number = 0;
    if (!CheckRangeField(page, id, minimum, maximum, &number))
        return 0;
    auto* field = page ? page->findChild<QLineEdit*>(QString::number(id)) : nullptr;
    if (field && number % 2 != 0) {
        refuseField(field, ProtocolString(kEvenSizeText));
        return 0;
    }
    // A missing field leaves the caller's value untouched, as in CheckRangeField.
    if (value && field)
        *value = number;
    return 1;
}
