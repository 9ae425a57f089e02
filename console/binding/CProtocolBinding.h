#pragma once
// The application's one binding of a protocol library: the library of the
// open channel's protocol, replaced when a channel of another library opens,
// and a temporary binding that lets a library delete a channel's files.

#include "CAccessDLL.h"

#include <memory>

class CAppInfo;
class ProtocolBindingHost;

class CProtocolBinding
{
public:
    CProtocolBinding(ProtocolBindingHost& host, const CAppInfo& info) : m_host(host), m_info(info) {}
    ~CProtocolBinding() { Release(); }
    CProtocolBinding(const CProtocolBinding&) = delete;
    CProtocolBinding& operator=(const CProtocolBinding&) = delete;

    // The binding for the channel now open; null when none.
    CAccessDLL* GetProtocolAccess();
    // Lets the protocol's library delete the files of a channel.
    void DeleteChannelConfiguration(const QString& protocolKey, unsigned board, unsigned channel, int value);
    // Clears the library tree while its library is still loaded, then unloads it.
    void Release();

    CAccessDLL* Current() const { return m_binding.get(); }

private:
    QString LibraryOf(const QString& protocolKey) const;

    ProtocolBindingHost& m_host;
    const CAppInfo& m_info;
    std::unique_ptr<CAccessDLL> m_binding;
};
