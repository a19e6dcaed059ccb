// The dialog "Receiver" of the Mode menu: where the sentences come from and the serial line's
// settings, applied at once on OK and kept in the profile.
#pragma once

#include "platform/modal.h"

namespace orvik {

enum ReceiverDialogItem : int {
    receiverSourceSerial = 401,
    receiverSourceGpsd = 402,
    receiverSourceTcp = 403,
    receiverSourceUdp = 404,
    receiverWhere = 410,      // device, COMn: or address
    receiverNextDevice = 411, // steps through the serial devices present
    receiverBaudFirst = 420,  // 4800 ... 115200, then Auto
    receiverBaudAuto = 426,
    receiverParityNone = 430, // none, odd, even
    receiverDataBits7 = 440,
    receiverDataBits8 = 441,
    receiverStopBits1 = 450,
    receiverStopBits2 = 451,
    receiverFlowNone = 460, // none, hardware, software
};

const PlatformDialogTemplate* receiverDialogTemplate();
// Shows the dialog over the main window; on OK the settings go to the positioning plug-in and
// the profile is saved. kalmoOk, also when cancelled.
int openReceiverDialog();

} // namespace orvik
