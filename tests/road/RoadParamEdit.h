#pragma once
// The road's stand-in for a user's edit of a device parameter, run by
// RoadChannelFixture in the road's user folder while the console is not
// running: the console opens no device page yet, so the protocol library's
// own editor page of the parameter opens through its properties, as the
// device's parameter list will open it.

class CTreeCtrlInterface;

// Opens the board's channel; in its first device with a number the user may edit
// (an integer EDS parameter, not read-only, not scaled, its limits apart)
// opens that parameter's editor page, types the other limit into it and
// presses OK; keeps the device's edited values and saves the channel.
// Prints "<device number>\t<parameter key>\t<name>\t<page class>\t<value
// before>\t<value typed>"; 1 when done, 0 after a line on stderr.
int EditFirstDeviceParam(int board, int channel, CTreeCtrlInterface* channelTree);

// Opens the channel and prints the value of the parameter of the device
// with that number; 1 when found, 0 after a line on stderr.
int PrintDeviceParam(int board, int channel, CTreeCtrlInterface* channelTree, const char* number,
                     const char* key);
