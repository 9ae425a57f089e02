/*
 * Maps command ids to profile key texts through a fixed table that is scanned from the top, and
 * holds one process-wide execute flag and current command. The two halves share no data, so
 * looking up a key does not alter the command state.
 */
#include "BaseCommandIds.h"

#include "BaseGlobalEntry.h"

#include <array>

namespace {

struct CommandKey
{
    quint32 id;
    const char16_t* key;
};

// The row count is part of the type: a surplus row does not compile, while a missing one leaves a
// zeroed row that id 0 would match.
const std::array<CommandKey, 21> kCommandKeys = {{
    {20000, u"SYS_CMD_CUT"},          {20001, u"SYS_CMD_COPY"},         {20002, u"SYS_CMD_PASTE"},
    {20003, u"SYS_CMD_DELETE"},       {20004, u"SYS_CMD_ADD"},          {20006, u"SYS_CMD_OPTION"},
    {20009, u"SYS_CMD_DIAGNOSTIC"},   {20010, u"SYS_CMD_DUPLICATE"},    {20011, u"SYS_CMD_MESSAGING"},
    {20012, u"SYS_CMD_INSERT"},       {20014, u"SYS_CMD_GO_ONLINE"},    {20015, u"SYS_CMD_GO_OFFLINE"},
    {20016, u"SYS_CMD_GO_DOWNLOAD"},  {20020, u"SYS_CMD_DUPLICATEX"},   {20024, u"SYS_CMD_FILE_VERIFY"},
    {20025, u"SYS_CMD_FILE_UPLOAD"},  {20026, u"SYS_CMD_ADD_MODULE"},   {0xFFFF0002u, u"SYS_CMD_FIND"},
    {0xFFFF0003u, u"SYS_CMD_UPLOAD"}, {0xFFFF0004u, u"SYS_CMD_IMPORT"}, {0xFFFF0005u, u"SYS_CMD_ONLINE"},
}};

struct CommandState
{
    int execute = 1;
    // 20005 has no row above, so GetCommandKey gives an empty text for it.
    quint32 current = kDefaultCommand;
};

CommandState& commandState()
{
    static CommandState command;
    return command;
}

} // namespace

QString GetCommandKey(quint32 id)
{
    for (const CommandKey& row : kCommandKeys) {
        if (row.id == id)
            return QString::fromUtf16(row.key);
    }
    return QString();
}

void SetCommandExecute(int execute)
{
    commandState().execute = execute;
}
int IsCommandExecute()
{
    return commandState().execute;
}
void SetCurrentCommand(quint32 id)
{
    commandState().current = id;
}
quint32 GetCurrentCommand()
{
    return commandState().current;
}
