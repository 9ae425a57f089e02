/*
 * Turns a failed rule check into a CAppException with the bad pointer text, a fixed source name
 * and the caller's line.
 */
#include "userrulefaults.h"

#include "basehostmessages.h"

#include "CAppException.h"

void RaiseRuleFault(unsigned line)
{
    throw CAppException(QStringLiteral("src\\user\\userconfig"), line, ProtocolString(kBadPointerText));
}
