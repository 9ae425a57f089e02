#include "FtpSession.h"

#include "TextCodec.h"

#include <QFile>
#include <QSaveFile>

#include <curl/curl.h>

#include <dlfcn.h>

#include <mutex>
#include <string>

// The owners of libcurl's handles, lists and texts.
namespace ftpcurl {

struct CurlDeleter
{
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    void operator()(char* text) const { curl_free(text); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using CurlUrl = std::unique_ptr<CURLU, CurlDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlDeleter>;
using CurlText = std::unique_ptr<char, CurlDeleter>;

} // namespace ftpcurl

namespace {

// A stalled module must not hold the user's window for ever: a connection
// is given up after this many seconds, a transfer when it moves less than a
// byte a second for the stall limit, and a reply that does not come within
// the stall limit ends the exchange too.
constexpr long kConnectTimeoutSeconds = 10;
constexpr long kStallLimitSeconds = 30;
constexpr long kLowestSpeedBytesPerSecond = 1;

constexpr char32_t kDelete = 0x7F;
constexpr char32_t kFirstPrintable = 0x20;

// libcurl and the TLS libraries it brings keep per-thread blocks and global
// state that do not survive being unloaded with this module (and loaded
// again with the next one): they stay loaded for the life of the process.
[[maybe_unused]] const bool kCurlKeptLoaded = [] {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&curl_global_init), &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return true;
}();

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The server name of "ftp://<address>", empty when the URL does not parse.
QByteArray serverName(const QString& address)
{
    ftpcurl::CurlUrl url(curl_url());
    if (!url)
        return {};
    const std::string text = "ftp://" + address.toStdString();
    if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return {};
    char* host = nullptr;
    if (curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
        return {};
    const ftpcurl::CurlText owned(host);
    return QByteArray(owned.get());
}

size_t readFromFile(char* buffer, size_t size, size_t count, void* file)
{
    const qint64 read = static_cast<QFile*>(file)->read(buffer, qint64(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

size_t writeToFile(char* data, size_t size, size_t count, void* file)
{
    const qint64 written = static_cast<QSaveFile*>(file)->write(data, qint64(size * count));
    return written < 0 ? 0 : size_t(written);
}

// What the server says outside a fetch (nothing, in binary transfers) is
// not wanted anywhere: libcurl would write it to the standard output.
size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

} // namespace

bool IsSendableFtpText(const QString& text)
{
    for (const char32_t code : text.toUcs4())
        if (code < kFirstPrintable || code == kDelete)
            return false;
    return true;
}

struct FtpSession::Handle
{
    ftpcurl::CurlHandle curl;
    ftpcurl::CurlList quote;
};

FtpSession::FtpSession() : m_handle(std::make_unique<Handle>())
{
    initialiseCurlOnce();
}

FtpSession::~FtpSession() = default;

bool FtpSession::Connect(const QString& address, quint16 port, const QByteArray& user,
                         const QByteArray& password)
{
    const QByteArray host = serverName(address);
    if (host.isEmpty())
        return false;
    m_handle->curl.reset(curl_easy_init());
    CURL* curl = m_handle->curl.get();
    if (!curl)
        return false;
    m_baseUrl = "ftp://" + host + ':' + QByteArray::number(port) + '/';
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    // Active mode with PORT, on the address of the control connection.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPRT, 0L);
    // Paths go to the server as given; the one change of directory is ours.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kStallLimitSeconds);
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, kStallLimitSeconds * 1000L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowestSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallLimitSeconds);
    curl_easy_setopt(curl, CURLOPT_URL, m_baseUrl.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    m_directoryChanged = false;
    if (curl_easy_perform(curl) == CURLE_OK)
        return true;
    m_handle->curl.reset();
    return false;
}

bool FtpSession::ChangeDirectory(const QString& directory)
{
    CURL* curl = m_handle->curl.get();
    if (!curl || !IsSendableFtpText(directory))
        return false;
    const std::string command = "CWD " + korvo::textcodec::encode(directory.toStdU16String());
    m_handle->quote.reset(curl_slist_append(nullptr, command.c_str()));
    if (!m_handle->quote)
        return false;
    curl_easy_setopt(curl, CURLOPT_URL, m_baseUrl.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_QUOTE, m_handle->quote.get());
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
    m_handle->quote.reset();
    m_directoryChanged = result == CURLE_OK;
    return m_directoryChanged && StillInDirectory();
}

bool FtpSession::StillInDirectory() const
{
    long connects = 0;
    curl_easy_getinfo(m_handle->curl.get(), CURLINFO_NUM_CONNECTS, &connects);
    return connects == 0;
}

namespace {

// The URL of a file below the base, its name escaped so that the server
// gets it as given.
QByteArray fileUrl(CURL* curl, const QByteArray& base, const QString& name)
{
    const std::string bytes = korvo::textcodec::encode(name.toStdU16String());
    const ftpcurl::CurlText escaped(curl_easy_escape(curl, bytes.data(), int(bytes.size())));
    return escaped ? base + escaped.get() : QByteArray();
}

} // namespace

bool FtpSession::Send(const QString& localPath, const QString& remoteName)
{
    CURL* curl = m_handle->curl.get();
    QFile file(localPath);
    if (!curl || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray url = fileUrl(curl, m_baseUrl, remoteName);
    if (url.isEmpty())
        return false;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readFromFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, &file);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    return result == CURLE_OK && (!m_directoryChanged || StillInDirectory());
}

FtpSession::FetchResult FtpSession::Fetch(const QString& remoteName, const QString& localPath)
{
    CURL* curl = m_handle->curl.get();
    if (!curl)
        return FetchResult::Failed;
    const QByteArray url = fileUrl(curl, m_baseUrl, remoteName);
    QSaveFile file(localPath);
    if (url.isEmpty())
        return FetchResult::Failed;
    if (!file.open(QIODevice::WriteOnly))
        return QFile::exists(localPath) ? FetchResult::NotReplaced : FetchResult::Failed;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &file);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    if (result != CURLE_OK || (m_directoryChanged && !StillInDirectory())) {
        file.cancelWriting();
        return FetchResult::Failed;
    }
    return file.commit() ? FetchResult::Fetched : FetchResult::NotReplaced;
}
