/*
 * Turns an internal rule fault into a thrown CAppException.
 */
#include "UserRuleFaults.h"

#include "BaseHostMessages.h"

#include "CAppException.h"

void RaiseRuleFault(unsigned line)
{
    throw CAppException(QStringLiteral("src\\user\\userconfig"), line, ProtocolString(kBadPointerText));
}
