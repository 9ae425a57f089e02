// The end of a save: config.xml stored, converted by the configuration-file
// writer, and the binary configuration stored as EipConfData.BIN; the
// writer's refusals shown.

#include "CWriteXML.h"

#include "ConfWriterCalls.h"
#include "CWriteXMLSteps.h"

#include "BaseConfDataFile.h"
#include "BaseFolders.h"
#include "BaseHostMessages.h"
#include "BaseXmlDom.h"

#include "ConfBstr.h"
#include "TextCodec.h"

#include "CAppException.h"
#include "CAppTools.h"
#include "COutputInfoInterface.h"

#include <QByteArray>
#include <QSaveFile>

namespace {

constexpr unsigned kStepFaultText = 11200;
constexpr unsigned kTooLargeText = 11006;
constexpr unsigned kCannotCreateText = 11846;
// The module takes at most this many bytes of configuration.
constexpr quint32 kMaxConfigurationBytes = 65535;

const ConfWriterCalls kLibraryCalls{&Conf_WriteConfiguration, &Conf_FreeConfigurationFile};
const ConfWriterCalls* gCalls = &kLibraryCalls;

// Writes the bytes through a temporary file that replaces the file only
// once it is whole: a failure leaves the former file as it was.
bool SaveWhole(const QString& path, const char* bytes, qint64 size)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes, size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A converted configuration, released once through the calls that made
// it, however the save goes on.
struct ConvertedConfiguration
{
    ConvertedConfiguration() : calls(*gCalls) {}
    ~ConvertedConfiguration()
    {
        if (made)
            calls.release(&bytes);
    }
    ConvertedConfiguration(const ConvertedConfiguration&) = delete;
    ConvertedConfiguration& operator=(const ConvertedConfiguration&) = delete;

    const ConfWriterCalls& calls;
    bool made = false;
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
};

} // namespace

void SetConfWriterCalls(const ConfWriterCalls* calls)
{
    gCalls = calls ? calls : &kLibraryCalls;
}

const ConfWriterCalls& GetConfWriterCalls()
{
    return *gCalls;
}

void ReportStepFault(const char* step)
{
    SharedMessageText() = KelFormat(ProtocolString(kStepFaultText), QString::fromLatin1(step));
    SendHostMessage(SharedMessageText(), COutputInfoInterface::Error);
}

int CWriteXML::WriteFile()
{
    return RunStep("WriteFile", [&] {
        const QString folder = GetConfigPath();
        const std::string document = korvo::textcodec::utf16LittleEndian(m_strOutput.toStdU16String());
        // Without a configuration folder the file would land in the current one.
        if (folder.isEmpty() ||
            !SaveWhole(folder + QStringLiteral("config.xml"), document.data(), qint64(document.size())))
            KEL_THROW(QStringLiteral("config.xml could not be written"));
        ConfBstr text(reinterpret_cast<const char16_t*>(m_strOutput.utf16()), size_t(m_strOutput.size()));
        ConvertedConfiguration binary;
        KORVO_BSTR errors = nullptr;
        binary.made = binary.calls.write(text.get(), &binary.bytes, &binary.size, &errors) == CONF_WRITER_OK;
        if (!binary.made) {
            const std::u16string_view message = ConfBstrText(errors);
            ShowConverterErrors(QString::fromUtf16(message.data(), qsizetype(message.size())));
            return 0;
        }
        if (binary.size > kMaxConfigurationBytes) {
            CAppTools::MessageBoxW(KelFormat(ProtocolString(kTooLargeText), binary.size), kBoxOk);
            return 0;
        }
        QString path;
        GetConfDataFilePath(path);
        if (!SaveWhole(path, reinterpret_cast<const char*>(binary.bytes), qint64(binary.size)))
            CAppTools::MessageBoxW(KelFormat(ProtocolString(kCannotCreateText), path), kBoxOk);
        return 1;
    });
}

void CWriteXML::ShowConverterErrors(const QString& errors)
{
    std::unique_ptr<XmlDomDocument> document;
    if (!LoadXmlString(errors, document))
        return;
    XmlDomNode messages = nullptr;
    if (!SelectDocumentNode(document.get(), QStringLiteral("/Messages"), messages))
        return;
    XmlDomNodeList children;
    CollectChildElements(messages, children);
    for (XmlDomNode child : children) {
        QString text;
        if (!SelectNodeValue(QStringLiteral("@Value"), text, child))
            continue;
        SendHostMessage(text, COutputInfoInterface::Error);
        CAppTools::MessageBoxW(text, kBoxOk);
    }
    ReleaseNodeList(children);
}
