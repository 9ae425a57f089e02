#pragma once
// The customisation files of the stored-data folder: KORVO_ConsoleCustom.xml
// (window title and the captions of the configuration tree) and the hardware
// files KORVO_HARDWARECUSTOM<n>.XML, one record per target module, keyed by
// the number in the file name. The records stay at their addresses for the
// whole run: the protocol library keeps pointers to them.

#include "KorvoProtocol.h"

#include <QString>

#include <map>
#include <optional>
#include <memory>

class CAppInfo;
class ConsoleMessageHost;

class CHardwareCustom
{
public:
    explicit CHardwareCustom(ConsoleMessageHost& host) : m_host(host) {}
    CHardwareCustom(const CHardwareCustom&) = delete;
    CHardwareCustom& operator=(const CHardwareCustom&) = delete;

    // Reads <folder>/KORVO_ConsoleCustom.xml into the description when its
    // schema file stands beside it: 1 when read.
    int LoadConsoleCustom(const QString& folder, CAppInfo& info);
    // Reads every hardware file of the folder; when one was stored, the
    // description's board table is rebuilt with one board type per record.
    void LoadHardwareCustom(const QString& folder, CAppInfo& info);

    // The record of a number (board type), or null.
    st_hardware_custom* Find(quint16 number) const;
    const std::map<quint16, std::unique_ptr<st_hardware_custom>>& Records() const { return m_records; }
    const QString& GetLastFile() const { return m_strFile; }

private:
    void ReadHardwareFile(const QString& path, quint32 number);
    void RebuildBoardTable(CAppInfo& info) const;

    ConsoleMessageHost& m_host;
    QString m_strFile;
    std::map<quint16, std::unique_ptr<st_hardware_custom>> m_records;
};

// The number of a hardware file's name (case ignored), or nothing when the
// name is not "KORVO_HARDWARECUSTOM" + digits + ".XML".
std::optional<quint32> HardwareCustomNumber(const QString& fileName);
