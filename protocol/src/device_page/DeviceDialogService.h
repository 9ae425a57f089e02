#pragma once
// The device pages' dialogs behind the entry layer's dialog service (the
// exports NetChooseAdapter and UserConfigOrvaDisplayTopicDlg open the
// adapter and the device-name dialogs through it), and the device pages'
// part of the library's load: the dialog service and the registration of
// their controls' classes.

#include <functional>

class QDialog;

// Installs the dialog service and adds the controls' registrations to the
// load sequence's sources; called before the sequence runs.
void InstallDevicePages();

// How the service runs a dialog that is set up: modally unless a test gives
// its own runner (which answers 1 for OK, 2 otherwise); an empty one puts
// the modal run back.
using DeviceDialogRunner = std::function<int(QDialog& dialog)>;
void SetDeviceDialogRunner(const DeviceDialogRunner& runner);
