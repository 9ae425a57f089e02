#pragma once
// What the item browser's tests put around it: a settings sandbox whose
// configuration folder both readers of the parameter access module find,
// the configuration.ini of that folder, item stores written by the
// independent Python writer in either form, and a host that records the
// boxes and answers the file dialog.

#include "ItemBrowserHost.h"
#include "SettingsSandbox.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

namespace korvo::test {

// The records of one store, in file order.
class StoreRecords
{
public:
    StoreRecords& Header()
    {
        return Add("HEADER", 0, 0, {{"m_szVersion", "3.1"}, {"m_dwServicePack", 2}, {"m_bIsIOFile", 1}});
    }
    StoreRecords& Topic(const QString& name, int equip, int actif = 1, int refresh = 200)
    {
        return Add(
            "TOPIC", ++m_id, 0,
            {{"m_szName", name}, {"m_nEquip", equip}, {"m_bActif", actif}, {"m_nRefreshPeriod", refresh}});
    }
    StoreRecords& Block(const QString& root, const QString& id, int inputBits, int outputBits)
    {
        return Add("BLOCK", ++m_id, 1,
                   {{"m_szTagNameRoot", root},
                    {"m_szIDModule", id},
                    {"m_nInputSize", inputBits},
                    {"m_nOutputSize", outputBits}});
    }
    StoreRecords& Tag(const QString& name, const QString& syntax, int offset)
    {
        return Add(
            "TAG", ++m_id, 1,
            {{"m_szName", name}, {"m_szSyntaxe", syntax}, {"m_dwOffset", offset}, {"m_byIsReadOnly", 0}});
    }
    StoreRecords& Add(const QString& name, int a, int b,
                      std::initializer_list<std::pair<QString, QJsonValue>> elements)
    {
        QJsonArray pairs;
        for (const auto& [key, value] : elements)
            pairs.append(QJsonArray{key, value});
        m_records.append(QJsonObject{{"name", name}, {"a", a}, {"b", b}, {"elements", pairs}});
        return *this;
    }
    QByteArray Json() const { return QJsonDocument(m_records).toJson(); }

private:
    QJsonArray m_records;
    int m_id = 0;
};

class BrowserSandbox
{
public:
    BrowserSandbox()
    {
        m_settings.writeConfigPathIni("ConfigPath=Plant\r\n");
        // The 8-bit reads of the settings lie below the versioned system key.
        const QString version = QStringLiteral("2.1");
        m_settings.setValue(SettingsSandbox::systemKey(), "LastInstalledVersion",
                            registry::RegistryValue::string(version));
        const QString versioned = SettingsSandbox::systemKey() + "\\" + version + "\\SYSTEM";
        m_settings.setValue(versioned, "StoredDataDirectory",
                            registry::RegistryValue::string(m_settings.storedData()));
        std::filesystem::create_directories(Folder().toStdString());
    }

    QString Folder() const { return m_settings.configFolder() + QStringLiteral("/Plant"); }
    std::filesystem::path File(const QString& name) const { return (Folder() + u'/' + name).toStdString(); }
    SettingsSandbox& Settings() { return m_settings; }

    void WriteSettings(const std::string& configuration)
    {
        writeFileText(File("configuration.ini"), "[Version]\r\nVersion=1.0\r\n" + configuration);
    }
    // One board: "Module_type" and, unless it is empty, "Number_of_Channel".
    void WriteBoard(const std::string& channels = std::string())
    {
        std::string text = "[Configuration]\r\nModule_type=2\r\nProtocol=156\r\n";
        if (!channels.empty())
            text += "Number_of_Channel=" + channels + "\r\n";
        WriteSettings(text);
    }
    QString StoreFile(int board, int channel, const char* extension) const
    {
        return Folder() + QStringLiteral("/ConfTag%1_%2").arg(board).arg(channel) + QLatin1String(extension);
    }
    // The store of a board and channel, written by the Python writer.
    void WriteStore(int board, int channel, const StoreRecords& records, bool ansi = false)
    {
        const std::filesystem::path description = m_dir / "store.json";
        const QByteArray json = records.Json();
        writeFileBytes(description, std::vector<unsigned char>(json.begin(), json.end()));
        QStringList arguments{QStringLiteral(KORVO_SOURCE_DIR "/itembrowser/tests/store_writer.py")};
        if (ansi)
            arguments.append(QStringLiteral("--ansi"));
        arguments << QString::fromStdString(description.string()) << StoreFile(board, channel, ".Def")
                  << StoreFile(board, channel, ".Bin");
        QProcess writer;
        writer.start(QStringLiteral(KORVO_PYTHON), arguments);
        ASSERT_TRUE(writer.waitForFinished(30000));
        ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    }

private:
    SettingsSandbox m_settings;
    ScopedTempDir m_dir;
};

// Boxes as "<caption>: <text>"; the open dialog answers the next of its
// answers (none: cancelled).
class RecordingBrowserHost final : public ItemBrowserHost
{
public:
    RecordingBrowserHost() { SetItemBrowserHost(this); }
    ~RecordingBrowserHost() override { SetItemBrowserHost(nullptr); }

    int ShowMessage(const QString& text, const QString& caption, unsigned) override
    {
        boxes.append(caption + QStringLiteral(": ") + text);
        return browserbox::kIdOk;
    }
    QString OpenFileName(const QString& filter, const QString& defaultExtension) override
    {
        filters.append(filter + QStringLiteral(" / ") + defaultExtension);
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }

    QStringList boxes;
    QStringList filters;
    QStringList openAnswers;
};

} // namespace korvo::test
