// Choice, replacement and temporary use of the protocol library binding.

#include "CProtocolBinding.h"

#include "CAppInfo.h"
#include "ProtocolBindingHost.h"

QString CProtocolBinding::LibraryOf(const QString& protocolKey) const
{
    // The number after the first underscore is the protocol: "PROTOCOL_7" has it at index 8, so
    // mid(9) leaves "7". Without an underscore indexOf gives -1 and the whole key is converted;
    // text that is not a number becomes 0.
    const quint32 protocol = protocolKey.mid(protocolKey.indexOf(QLatin1Char('_')) + 1).toUInt();
    return m_info.GetProtocolDllName(protocol);
}

CAccessDLL* CProtocolBinding::GetProtocolAccess()
{
    const QString key = m_host.currentProtocolKey();
    if (key.isEmpty())
        return nullptr;
    const QString file = LibraryOf(key);
    // The comparison is by library file, not by protocol, so channels of two protocols served by
    // one library share the loaded binding.
    if (m_binding && m_binding->GetFileName() == file)
        return m_binding.get();
    // The old library goes before the new one is tried, so a failed Init leaves no binding and the
    // method returns null. Pointers handed out earlier, such as the one CDocChan keeps, must not
    // be used after this.
    Release();
    auto binding = std::make_unique<CAccessDLL>(m_host, file);
    if (binding->Init(true))
        m_binding = std::move(binding);
    return m_binding.get();
}

void CProtocolBinding::DeleteChannelConfiguration(const QString& protocolKey, unsigned board,
                                                  unsigned channel, int value)
{
    if (protocolKey.isEmpty())
        return;
    const QString file = LibraryOf(protocolKey);
    CAccessDLL* used = nullptr;
    if (m_binding) {
        // A bound library of the same file does the work itself. With another library bound, the
        // deletion goes on only if that one is the serial line library; otherwise nothing is
        // deleted.
        if (m_binding->GetFileName() == file)
            used = m_binding.get();
        else if (m_binding->GetFileName() != CAppInfo::GetSerialLineDllName())
            return;
    }
    // The temporary binding is loaded without Init, as only the delete export is needed, and it is
    // unloaded when this method returns. m_binding and the library tree are not touched.
    std::unique_ptr<CAccessDLL> temporary;
    if (!used) {
        temporary = std::make_unique<CAccessDLL>(m_host, file);
        if (!temporary->Load(true))
            return;
        used = temporary.get();
    }
    if (!used->ResolveDeleteOnly())
        return;
    used->DeleteChannelConfig(board, channel, value);
}

void CProtocolBinding::Release()
{
    if (!m_binding)
        return;
    m_host.clearLibraryTree();
    m_binding.reset();
}
