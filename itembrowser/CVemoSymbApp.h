#pragma once
// The item browser's application object: the configuration's boards and
// channels, the IEC syntax library and the tree of items, built once by the
// first export that needs it and kept for the life of the loaded library.
//
// A library cannot refuse its own load here, so start-up runs at the first
// export: when it fails (the IEC library or its function missing), that
// export shows the box and fails, and so does every later one.

#include "IecLibrary.h"
#include "ItemTree.h"

#include <QString>

#include <array>
#include <cstdint>

namespace itembrowser {

class CVemoSymbApp
{
public:
    static constexpr int kMaxBoards = 8;

    // iecFolder: where the IEC syntax library lies (beside the browser).
    explicit CVemoSymbApp(QString iecFolder);
    ~CVemoSymbApp();
    CVemoSymbApp(const CVemoSymbApp&) = delete;
    CVemoSymbApp& operator=(const CVemoSymbApp&) = delete;

    // Runs start-up once; false when it failed (its box shown by the call
    // that ran it).
    bool Start();
    // Builds the tree unless it was built (or tried) before.
    void BuildTreeIfNeeded();
    bool IsTreeBuilt() const { return m_bTreeBuilt != 0; }

    ItemTree& Tree() { return m_tree; }
    PFN_nValidateItem Validate() const { return m_iec.Validate(); }
    uint8_t BoardCount() const { return m_nBoardCount; }
    uint8_t ChannelCount(int board) const;

private:
    enum class StartState { NotStarted, Started, Failed };

    bool InitInstance();
    void ExitInstance();
    void ReadConfigurationType();
    void BuildTree();

    QString m_strIecFolder;
    StartState m_startState = StartState::NotStarted;
    uint8_t m_nBoardCount = 0;
    std::array<uint8_t, kMaxBoards + 1> m_channelCounts{};
    IecLibrary m_iec;
    ItemTree m_tree;
    int32_t m_bTreeBuilt = 0;
};

} // namespace itembrowser
