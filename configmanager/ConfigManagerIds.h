#pragma once
// String ids and error codes of the configuration manager.

namespace cfgmgr {

// Messages and texts of the string table.
inline constexpr unsigned kMsgFailedTo = 1;
inline constexpr unsigned kMsgDeleteConfig = 2;
inline constexpr unsigned kMsgAlreadyExists = 3;
inline constexpr unsigned kColumnConfigurations = 9;
inline constexpr unsigned kColumnCreated = 10;
inline constexpr unsigned kColumnModified = 11;
inline constexpr unsigned kColumnBoards = 13;
inline constexpr unsigned kWordDuplicate = 14;
inline constexpr unsigned kTitleNewConfig = 17;
inline constexpr unsigned kTitleProperties = 18;
inline constexpr unsigned kMsgInvalidName = 25;
inline constexpr unsigned kWordCreate = 42;
inline constexpr unsigned kWordRename = 43;
inline constexpr unsigned kMsgCannotOpenFile = 48;
inline constexpr unsigned kLabelConfigName = 54;
inline constexpr unsigned kCaptionInformation = 55;
inline constexpr unsigned kFilterBackupFiles = 56;
inline constexpr unsigned kDefaultDescription = 57;
inline constexpr unsigned kMsgForbiddenChar = 188;
inline constexpr unsigned kColumnDescription = 190;
inline constexpr unsigned kMsgBackupFailed = 191;
inline constexpr unsigned kMsgRestoreFailed = 192;
inline constexpr unsigned kAppTitle = 57344;
inline constexpr unsigned kPromptTooLong = 61716;

// Error codes the exports give back.
inline constexpr int kErrorNone = 0;
inline constexpr int kErrorCannotOpen = 10057;
inline constexpr int kErrorCancelled = 10059;
inline constexpr int kErrorPathRefused = 10078;

// Settings ids of the parameter access module.
inline constexpr int kParamHelpPath = 3;
inline constexpr int kParamConfigPath = 4;
inline constexpr int kParamStoredData = 5;
inline constexpr int kParamLanguage = 6;

// Longest configuration name, in UTF-16 units.
inline constexpr int kMaxNameUnits = 128;
// Longest description, in UTF-16 units.
inline constexpr int kMaxDescriptionUnits = 1500;

} // namespace cfgmgr
