// Generated item names.

#include "ItemNames.h"

#include "ItemTypes.h"

#include <QLineEdit>

namespace {

// Builds item names from a root, a separator, direction and type letters and a number, and fills
// in numbers where a name holds a star. Prefix makes the shared front part, so plain names,
// patterns and array names agree up to the number. A pattern from ItemNamePattern becomes a final
// name through ReplaceNameStar.
constexpr QChar kNameSeparator = u'-';

QString Prefix(const QString& root, quint32 direction, quint32 dataType)
{
    return root + kNameSeparator + DirectionLetter(direction) + TypeLetter(dataType);
}

} // namespace

int ReplaceNameStar(QString& name, qint64 number, int scan)
{
    // The limit is the shorter of name and scan, so at never reads past the end.
    const qsizetype limit = qMin<qsizetype>(name.size(), scan);
    for (qsizetype index = 0; index < limit; ++index)
        if (name.at(index) == u'*') {
            // Returning at once leaves later stars alone: "A*B*" with 12 becomes "A12B*".
            name.replace(index, 1, QString::number(number));
            return 1;
        }
    return 0;
}

bool HasNameStar(const QString& name, int scan)
{
    return name.left(scan).contains(u'*');
}

QString DirectionLetter(quint32 direction)
{
    // Any non-zero direction gives "Q".
    return direction == 0 ? QStringLiteral("I") : QStringLiteral("Q");
}

QString TypeLetter(quint32 dataType)
{
    switch (dataType) {
    case kItemBit:
        return QStringLiteral("X");
    case kItemByte:
        return QStringLiteral("B");
    case kItemWord:
        return QStringLiteral("W");
    case kItemDword:
        return QStringLiteral("DW");
    case kItemReal:
        return QStringLiteral("F");
    default:
        return {};
    }
}

QString ItemNameAt(const QString& root, quint32 direction, quint32 dataType, qint64 first)
{
    return Prefix(root, direction, dataType) + QString::number(first);
}

QString ItemNamePattern(const QString& root, quint32 direction, quint32 dataType)
{
    return Prefix(root, direction, dataType) + u'*';
}

QString ArrayItemName(const QString& root, quint32 direction, quint32 dataType, qint64 first, qint64 count)
{
    // Root "R", direction 0, word type, first 4 and count 8 give "R-IW4-8".
    return ItemNameAt(root, direction, dataType, first) + kNameSeparator + QString::number(count);
}

void SetUpperCaseStyle(QLineEdit* edit)
{
    // textEdited fires for user edits and not for setText, so the handler doesn't call itself.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const int cursor = edit->cursorPosition();
        edit->setText(text.toUpper());
        // setText moves the cursor to the end; without restoring it, typing in the middle of a
        // name would jump.
        edit->setCursorPosition(cursor);
    });
}
