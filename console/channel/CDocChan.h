#pragma once
// The document of one open channel: it opens, saves, closes and asks about
// its configuration only through the protocol library.

#include "CDocTag.h"

#include <QString>

class CAccessDLL;
class CTreeViewChan;
class ChannelHost;
class QIODevice;

class CDocChan : public CDocTag
{
    Q_OBJECT

public:
    static constexpr unsigned kSavePrompt = 32083;

    explicit CDocChan(ChannelHost& host);
    ~CDocChan() override;

    // False without a binding or without the board in the workspace.
    bool OnOpenDocument(const QString& path);
    bool OnSaveDocument(const QString& path);
    void OnCloseDocument();
    bool SaveModified();
    bool IsModified() const override;
    void SetTitle(const QString& title);
    const QString& GetTitle() const { return m_strTitle; }
    // The tree view registers itself when its window is made.
    void RegisterTreeView(CTreeViewChan* view);
    bool WriteChannelListing(QIODevice& file);

    CAccessDLL* GetBinding() const { return m_pBinding; }
    int GetProtocol() const { return m_nProtocol; }

private:
    bool DoSave();
    void ShowConsoleTitle();

    ChannelHost& m_host;
    CAccessDLL* m_pBinding = nullptr;
    QString m_strPathName;
    qint32 m_nProtocol = 0;
    CTreeViewChan* m_pTreeView = nullptr;
    QString m_strTitle;
    quint8 m_abyAddress[4] = {0, 0, 0, 0};
};
